/*
 * A font dialog laid out like the Windows one, editing a FontChoice of family name, height, style
 * bits, colour and charset. Heights are negative pixel heights at 96 dpi, shown as point sizes;
 * sizeText and heightOf convert between the two. Every field change redraws the sample through
 * updatePreview, which reads the fields back through choice(). choice() starts from the values the
 * dialog opened with and replaces only what the fields give. changesFrom then lists the parts that
 * differ from those starting values, and those are what a caller writes.
 */
#include "propedit/fontdialog.h"

#include "framework/colors.h"
#include "framework/font.h"
#include "framework/fontsubstitutes.h"
#include "propedit/colorchoice.h"
#include "propedit/editorservices.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFontDatabase>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>
#include <cmath>

namespace vorn {

namespace {

// Items carry their real value under this role, apart from the shown text, so a family shown as
// "name（未安装）" still yields the plain name.
constexpr int kValueRole = Qt::UserRole;

// A label whose Alt+letter goes to the field it names (without a buddy the "&" would show as typed).
QLabel *buddyLabel(const QString &text, QWidget *buddy)
{
    auto *label = new QLabel(text);
    label->setBuddy(buddy);
    return label;
}

// The four styles of the style list, as Font::Style bits.
const std::pair<const char16_t *, int> kStyles[] = {
    {u"常规", 0}, {u"粗体", Font::Bold}, {u"斜体", Font::Italic}, {u"粗斜体", Font::Bold | Font::Italic}};

// Point sizes offered in the size box; any other size can be typed.
const double kSizes[] = {8, 9, 10, 10.5, 11, 12, 14, 16, 18, 20, 22, 24, 26, 28, 36, 48, 72};

// The sixteen colours of a Windows font dialog, as TColor values.
const std::pair<const char16_t *, std::int32_t> kColors[] = {
    {u"黑色", clr::Black},         {u"栗色", clr::Maroon},    {u"绿色", clr::Green},  {u"橄榄色", clr::Olive},
    {u"藏青色", clr::Navy},        {u"紫色", clr::Purple},    {u"蓝绿色", clr::Teal}, {u"灰色", clr::Gray},
    {u"银色", clr::Silver},        {u"红色", clr::Red},       {u"酸橙色", clr::Lime}, {u"黄色", clr::Yellow},
    {u"蓝色", clr::Blue},          {u"紫红色", clr::Fuchsia}, {u"水绿色", clr::Aqua}, {u"白色", clr::White},
    {u"窗口文字", clr::WindowText}};

// Charset codes with their shown names; a charset not listed here is added by number when the
// dialog opens.
const std::pair<int, const char16_t *> kCharsets[] = {{134, u"简体中文 (GB2312)"},
                                                      {136, u"繁体中文 (Big5)"},
                                                      {1, u"默认"},
                                                      {0, u"西欧 (ANSI)"},
                                                      {2, u"符号"},
                                                      {128, u"日文"},
                                                      {129, u"韩文"},
                                                      {130, u"韩文 (Johab)"},
                                                      {161, u"希腊语"},
                                                      {162, u"土耳其语"},
                                                      {163, u"越南语"},
                                                      {177, u"希伯来语"},
                                                      {178, u"阿拉伯语"},
                                                      {186, u"波罗的海语"},
                                                      {204, u"西里尔文"},
                                                      {222, u"泰文"},
                                                      {238, u"中欧"},
                                                      {77, u"Mac"},
                                                      {255, u"OEM"}};

int findData(QComboBox *box, const QVariant &v)
{
    return box->findData(v, kValueRole);
}

} // namespace

FontChoice FontChoice::of(const Font &font)
{
    return {font.name(), font.height(), font.style(), font.color(), font.charset()};
}

std::vector<std::pair<QString, Value>> FontChoice::changesFrom(const FontChoice &before) const
{
    std::vector<std::pair<QString, Value>> out;
    // Parts are listed in a fixed order (Name, Height, Style, Color, Charset) and only when they
    // differ, so an unchanged dialog yields an empty list; the colour goes in as a 64-bit value.
    if (name != before.name)
        out.emplace_back(QStringLiteral("Name"), Value(name));
    if (height != before.height)
        out.emplace_back(QStringLiteral("Height"), Value(height));
    if (style != before.style)
        out.emplace_back(QStringLiteral("Style"), Value(style));
    if (color != before.color)
        out.emplace_back(QStringLiteral("Color"), Value(std::int64_t(color)));
    if (charset != before.charset)
        out.emplace_back(QStringLiteral("Charset"), Value(charset));
    return out;
}

QString FontDialog::sizeText(int height)
{
    // Four significant digits, with the sign dropped: height -16 shows "12", -14 shows "10.5", and
    // -15 shows "11.25".
    return QString::number(std::abs(height) * 72.0 / 96.0, 'g', 4);
}

int FontDialog::heightOf(double points)
{
    // The inverse, always negative and at least 1 pixel: 12 pt gives -16, 10.5 pt gives -14, and
    // 0.1 pt rounds to 0 and becomes -1.
    return -std::max(1, int(std::lround(points * 96.0 / 72.0)));
}

FontDialog::FontDialog(const FontChoice &current, QWidget *parent) : QDialog(parent), m_start(current)
{
    setWindowTitle(QStringLiteral("字体"));
    m_name = new QLineEdit(current.name);
    m_families = new QListWidget;
    m_styles = new QListWidget;
    m_size = new QComboBox;
    m_underline = new QCheckBox(QStringLiteral("下划线(&U)"));
    m_strikeOut = new QCheckBox(QStringLiteral("删除线(&K)"));
    m_color = new QComboBox;
    m_charset = new QComboBox;
    m_preview = new QLabel;

    fillFamilies();
    for (const auto &[text, bits] : kStyles) {
        auto *item = new QListWidgetItem(QString::fromUtf16(text), m_styles);
        item->setData(kValueRole, bits);
        // Only the bold and italic bits pick the style row; underline and strike-out have their
        // own boxes.
        if (bits == (current.style & (Font::Bold | Font::Italic)))
            m_styles->setCurrentItem(item);
    }
    m_size->setEditable(true);
    // NoInsert keeps a typed size out of the list; choice() reads the typed text through
    // currentText.
    m_size->setInsertPolicy(QComboBox::NoInsert);
    for (double pt : kSizes)
        m_size->addItem(QString::number(pt));
    m_size->setEditText(sizeText(current.height));
    m_underline->setChecked(current.style & Font::Underline);
    m_strikeOut->setChecked(current.style & Font::StrikeOut);
    fillColors(current.color);
    for (const auto &[value, text] : kCharsets)
        m_charset->addItem(QString::fromUtf16(text), value);
    // A charset missing from the table gets its own row, so the current one can always be
    // selected.
    if (findData(m_charset, current.charset) < 0)
        m_charset->addItem(QStringLiteral("字符集 %1").arg(current.charset), current.charset);
    m_charset->setCurrentIndex(findData(m_charset, current.charset));

    auto *other = new QPushButton(QStringLiteral("其他颜色(&O)..."));
    connect(other, &QPushButton::clicked, this, &FontDialog::pickOtherColor);
    auto *effects = new QGroupBox(QStringLiteral("效果"));
    auto *effectsLayout = new QGridLayout(effects);
    effectsLayout->addWidget(m_strikeOut, 0, 0, 1, 2);
    effectsLayout->addWidget(m_underline, 1, 0, 1, 2);
    effectsLayout->addWidget(buddyLabel(QStringLiteral("颜色(&C):"), m_color), 2, 0, 1, 2);
    effectsLayout->addWidget(m_color, 3, 0);
    effectsLayout->addWidget(other, 3, 1);
    auto *sample = new QGroupBox(QStringLiteral("示例"));
    auto *sampleLayout = new QVBoxLayout(sample);
    m_preview->setAlignment(Qt::AlignCenter);
    m_preview->setMinimumSize(260, 72);
    m_preview->setAutoFillBackground(true);
    sampleLayout->addWidget(m_preview);

    auto *buttons = new QDialogButtonBox;
    buttons->addButton(QStringLiteral("确定"), QDialogButtonBox::AcceptRole)->setDefault(true);
    buttons->addButton(QStringLiteral("取消"), QDialogButtonBox::RejectRole);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto *grid = new QGridLayout(this);
    grid->addWidget(buddyLabel(QStringLiteral("字体(&F):"), m_name), 0, 0);
    grid->addWidget(buddyLabel(QStringLiteral("字形(&Y):"), m_styles), 0, 1);
    grid->addWidget(buddyLabel(QStringLiteral("大小(&S):"), m_size), 0, 2);
    grid->addWidget(m_name, 1, 0);
    grid->addWidget(m_families, 2, 0, 2, 1);
    grid->addWidget(m_styles, 1, 1, 3, 1);
    grid->addWidget(m_size, 1, 2);
    grid->addWidget(effects, 4, 0);
    grid->addWidget(sample, 4, 1, 1, 2);
    grid->addWidget(buddyLabel(QStringLiteral("字符集(&R):"), m_charset), 5, 1);
    grid->addWidget(m_charset, 5, 2);
    grid->addWidget(buttons, 6, 0, 1, 3);
    grid->setColumnStretch(0, 3);
    grid->setColumnStretch(1, 2);
    grid->setColumnStretch(2, 1);
    m_families->setMinimumWidth(260);

    connect(m_families, &QListWidget::currentItemChanged, this, [this](QListWidgetItem *item) {
        // Picking a family writes its plain name into the field only when it differs. textEdited
        // does not fire for this programmatic change, so the two handlers do not feed each other.
        if (item && m_name->text() != item->data(kValueRole).toString())
            m_name->setText(item->data(kValueRole).toString());
        updatePreview();
    });
    connect(m_name, &QLineEdit::textEdited, this, [this](const QString &text) {
        // Typing walks the list to the first family that begins so, as the Windows dialog does.
        for (int i = 0; i < m_families->count(); ++i)
            if (m_families->item(i)->data(kValueRole).toString().startsWith(text, Qt::CaseInsensitive)) {
                // Blocked so that moving the list does not overwrite the text being typed with the
                // full family name.
                const QSignalBlocker block(m_families);
                m_families->setCurrentRow(i);
                break;
            }
        updatePreview();
    });
    connect(m_styles, &QListWidget::currentItemChanged, this, &FontDialog::updatePreview);
    connect(m_size, &QComboBox::currentTextChanged, this, &FontDialog::updatePreview);
    connect(m_underline, &QCheckBox::toggled, this, &FontDialog::updatePreview);
    connect(m_strikeOut, &QCheckBox::toggled, this, &FontDialog::updatePreview);
    connect(m_color, &QComboBox::currentIndexChanged, this, &FontDialog::updatePreview);
    updatePreview();
}

// Rows come in this order: the starting font, when it is not empty and is neither in the table nor
// installed. Then every table font, marked with the family that draws it when a look-alike does.
// Last come installed families not listed yet.
void FontDialog::fillFamilies()
{
    QStringList listed;
    auto add = [&](const QString &name, const QString &text) {
        auto *item = new QListWidgetItem(text, m_families);
        item->setData(kValueRole, name);
        item->setToolTip(text);
        // Names are kept lower-cased so an installed family that differs only in case is not
        // listed twice.
        listed << name.toLower();
        return item;
    };
    // A font installed nowhere, which the table does not know either, is still the font the skin names.
    if (!findWindowsFont(m_start.name) && !QFontDatabase::families().contains(m_start.name, Qt::CaseInsensitive) &&
        !m_start.name.isEmpty())
        add(m_start.name, QStringLiteral("%1（未安装）").arg(m_start.name));
    for (const WindowsFont &f : windowsFonts()) {
        if (drawnByLookAlike(f.name))
            add(f.name, QStringLiteral("%1（近似：%2）").arg(f.name, drawingFamily(f.name)));
        else
            add(f.name, f.name);
    }
    for (const QString &family : QFontDatabase::families())
        if (!listed.contains(family.toLower()) && !findWindowsFont(family))
            add(family, family);
    const QSignalBlocker block(m_families);
    for (int i = 0; i < m_families->count(); ++i) {
        const QString name = m_families->item(i)->data(kValueRole).toString();
        const WindowsFont *entry = findWindowsFont(m_start.name);
        // The starting font's row is found by name ignoring case, or as the row of the table entry
        // found for that name.
        if (name.compare(m_start.name, Qt::CaseInsensitive) == 0 || (entry && entry->name == name)) {
            m_families->setCurrentRow(i);
            break;
        }
    }
}

void FontDialog::fillColors(std::int32_t current)
{
    // Signals stay blocked while the list is rebuilt, so callers redraw the sample themselves, as
    // pickOtherColor does.
    const QSignalBlocker block(m_color);
    m_color->clear();
    for (const auto &[text, value] : kColors)
        m_color->addItem(QIcon(colorSwatch(value, 12)), QString::fromUtf16(text), value);
    // A colour not in the table gets its own row, named by its identifier if it has one. Otherwise
    // it is named as eight upper-case hex digits after "$": 0xA0B0C0 gives "$00A0B0C0", and -1
    // gives "$FFFFFFFF".
    if (findData(m_color, current) < 0) {
        const QString text = colorIdents().toIdent(current).value_or(
            QStringLiteral("$%1").arg(quint32(current), 8, 16, QLatin1Char('0')).toUpper());
        m_color->addItem(QIcon(colorSwatch(current, 12)), text, current);
    }
    m_color->setCurrentIndex(findData(m_color, current));
}

void FontDialog::pickOtherColor()
{
    // The chooser starts from the colour currently picked; on cancel the list stays as it was.
    if (const auto chosen = chooseColor(choice().color, this, runModal)) {
        fillColors(*chosen);
        updatePreview();
    }
}

FontChoice FontDialog::choice() const
{
    FontChoice c = m_start;
    // An empty or blank name keeps the starting name.
    if (const QString name = m_name->text().trimmed(); !name.isEmpty())
        c.name = name;
    // An untouched size box keeps the starting height exactly. A height of 15 shows "11.25", and
    // converting that back would give -15, which changesFrom would list as a change. Text that is
    // not a number, or is outside (0, 1638], also keeps the starting height.
    if (const QString size = m_size->currentText().trimmed(); size != sizeText(m_start.height)) {
        bool ok = false;
        const double pt = QLocale::c().toDouble(size, &ok);
        if (ok && pt > 0 && pt <= 1638)
            c.height = heightOf(pt);
    }
    // The four bits this dialog edits are rebuilt from the fields; any other bits of the starting
    // style are kept.
    c.style = m_start.style & ~(Font::Bold | Font::Italic | Font::Underline | Font::StrikeOut);
    if (QListWidgetItem *s = m_styles->currentItem())
        c.style |= s->data(kValueRole).toInt();
    if (m_underline->isChecked())
        c.style |= Font::Underline;
    if (m_strikeOut->isChecked())
        c.style |= Font::StrikeOut;
    // The index is -1 only when no row is selected, and then the starting value stays.
    if (m_color->currentIndex() >= 0)
        c.color = std::int32_t(m_color->currentData(kValueRole).toLongLong());
    if (m_charset->currentIndex() >= 0)
        c.charset = m_charset->currentData(kValueRole).toInt();
    return c;
}

void FontDialog::updatePreview()
{
    const FontChoice c = choice();
    QFont f = drawingFont(c.name);
    // Heights are negative, so the absolute value is used and clamped to 1 to 72 pixels: a height
    // of -200 previews at 72.
    f.setPixelSize(std::clamp(std::abs(c.height), 1, 72));
    f.setBold(c.style & Font::Bold);
    f.setItalic(c.style & Font::Italic);
    f.setUnderline(c.style & Font::Underline);
    f.setStrikeOut(c.style & Font::StrikeOut);
    m_preview->setFont(f);
    QPalette pal = m_preview->palette();
    pal.setColor(QPalette::Window, Qt::white);
    pal.setColor(QPalette::WindowText, toQColor(c.color));
    m_preview->setPalette(pal);
    m_preview->setText(QStringLiteral("中文字体示例 AaBbYyZz"));
}

} // namespace vorn
