/*
 * Runs the skin rules over one launcher form and collects SkinProblems in a fixed order: checkSkin
 * builds a Checker whose run reports the form-wide rules first, then name and control rules per
 * component in the form's order, then duplicate tab orders through the whole control tree, then
 * embedded files. The picture checks share a running total of decoded bytes held against the
 * budget's limit, and the over-budget warning is given once per run. Text is measured only when
 * the application object is a QGuiApplication. errorCount and severityName serve callers that
 * summarise the list.
 */
#include "skin/skincheck.h"

#include "framework/fontsubstitutes.h"
#include "framework/picture.h"
#include "framework/picturebudget.h"
#include "skin/launchercontrols.h"
#include "skin/launcherform.h"

#include <QFileInfo>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QHash>
#include <QSize>

#include <algorithm>
#include <map>

namespace vorn {

namespace {

// Single use: run moves its problem list out.
class Checker {
public:
    // m_measure is fixed here, true only when the running application is a QGuiApplication, since
    // font metrics need one.
    Checker(const TuForm &form, const PictureBudget &budget)
        : m_form(form), m_limit(budget.limit()),
          m_measure(qobject_cast<QGuiApplication *>(QCoreApplication::instance()) != nullptr)
    {
    }

    std::vector<SkinProblem> run()
    {
        formWide();
        // Names are counted case-folded, so "Btn" and "btn" clash; every component sharing a name
        // gets its own error.
        QHash<QString, int> names;
        for (const Component *c : m_form.components())
            ++names[c->name().toCaseFolded()];
        for (const Component *c : m_form.components()) {
            // An empty name gets only the missing-name error, never the duplicate one.
            if (c->name().isEmpty())
                error(c, skinrule::name, QStringLiteral("组件没有名称，登陆器无法找到它"));
            else if (names.value(c->name().toCaseFolded()) > 1)
                error(c, skinrule::name,
                      QStringLiteral("名称 %1 被多个组件使用，登陆器只能找到其中一个").arg(c->name()));
            if (const auto *control = dynamic_cast<const Control *>(c))
                checkControl(*control);
        }
        // Tab orders are checked apart from the component loop, recursing from the form down
        // through nested containers.
        checkTabOrders(m_form);
        checkEmbeddedFiles();
        return std::move(m_problems);
    }

private:
    void add(SkinProblem::Severity s, const Component *c, const QString &rule, const QString &message)
    {
        m_problems.push_back({s, rule, c->name(), message, ComponentRef(c)});
    }
    void error(const Component *c, const QString &rule, const QString &m) { add(SkinProblem::Error, c, rule, m); }
    void warning(const Component *c, const QString &rule, const QString &m) { add(SkinProblem::Warning, c, rule, m); }

    void formWide()
    {
        bool serverList = false, startButton = false;
        for (const Component *c : m_form.components()) {
            // Either a tree view or a server combobox counts as a server list.
            serverList = serverList || dynamic_cast<const TuTreeView *>(c) || dynamic_cast<const TuServerCombobox *>(c);
            startButton = startButton || dynamic_cast<const TuStartBtton *>(c);
        }
        // The texts the build has always used for these two, so the operator meets one wording. Warnings:
        // a launcher without them can still be built (the build has always said so and gone on), and the
        // desktop program asks about them before the path; `--strict` makes them fail a script.
        if (!startButton)
            warning(&m_form, skinrule::noStartButton, QStringLiteral("未发现开始游戏按钮"));
        if (!serverList)
            warning(&m_form, skinrule::noServerList, QStringLiteral("未发现服务器列表组件"));
        checkFont(m_form);
        // A form without an icon passes empty bytes, which checkPicture skips without charging
        // anything.
        checkPicture(&m_form, m_form.icon() ? m_form.icon()->data() : QByteArray(), QStringLiteral("图标"));
    }

    void checkControl(const Control &c)
    {
        // Controls without a parent skip the bounds test.
        if (const WinControl *parent = c.parent()) {
            const QRect area(0, 0, parent->width(), parent->height());
            const QRect bounds = c.boundsRect();
            // Compared against the parent's area from 0,0 to its width and height: in a 100-wide
            // parent a 50-wide control at left 80 is partly outside, one at left 120 wholly.
            if (!area.contains(bounds)) {
                const bool wholly = !area.intersects(bounds);
                warning(&c, skinrule::outsideParent,
                        QStringLiteral("%1超出%2的范围")
                            .arg(wholly ? QStringLiteral("整个组件") : QStringLiteral("组件部分"), parent->name()));
            }
        }
        if (!c.visible())
            warning(&c, skinrule::hidden, QStringLiteral("组件不可见，登陆器不会显示它"));
        // A control that takes its parent's font is not checked for its own.
        if (!c.parentFont())
            checkFont(c);
        if (const auto *label = dynamic_cast<const CustomLabel *>(&c))
            checkCaption(*label);
        // Buttons are tested first, so a control matching both types is checked as a button only.
        if (const auto *button = dynamic_cast<const TuImageButton *>(&c))
            checkButton(*button);
        else if (const auto *image = dynamic_cast<const TuImage *>(&c))
            checkPicture(&c, image->picture() ? image->picture()->graphicData() : QByteArray(), QStringLiteral("图片"));
    }

    void checkFont(const Control &c)
    {
        // A control without a font object gives an empty name and no font warning.
        const QString name = c.font() ? c.font()->name() : QString();
        // The look-alike table first: a font it does not know has no look-alike on any machine.
        if (!name.isEmpty() && !findWindowsFont(name))
            warning(&c, skinrule::font, QStringLiteral("字体 %1 没有可用的替代字体，显示效果可能不同").arg(name));
        // Where the fonts can be asked, a known font of which neither it nor any look-alike is installed
        // is drawn by the system's fallback: what the designer shows is not what the players see.
        else if (!name.isEmpty() && m_measure && !drawnAsMeant(name))
            warning(&c, skinrule::font,
                    QStringLiteral("字体 %1 及其替代字体都没有安装，设计器中的显示效果与登陆器不同").arg(name));
    }

    // Measured as the label draws it: the font's look-alike at its pixel size, one line per line break from
    // the top. Only ink that passes the label's edge is cut off: a line's empty descent below the label is not.
    void checkCaption(const CustomLabel &label)
    {
        if (!m_measure || label.caption().isEmpty() || !label.font())
            return;
        const QFontMetrics metrics(toQFont(*label.font()));
        QString shown = label.caption();
        // Carriage returns and tabs are measured as spaces, so a CR LF break splits on the LF
        // alone.
        shown.replace(u'\r', u' ').replace(u'\t', u' ');
        const QStringList lines = shown.split(u'\n');
        int inkRight = 0, inkBottom = 0;
        for (qsizetype i = 0; i < lines.size() && i < kMaxMeasuredLines; ++i) {
            const QRect ink = metrics.tightBoundingRect(lines[i]);
            // A line with no ink, such as an empty one, extends nothing.
            if (ink.isEmpty())
                continue;
            inkRight = std::max(inkRight, ink.right() + 1);
            // The bottom of line i is i line spacings down plus the ascent plus the ink's reach
            // below the baseline: line spacing 16, ascent 12, i = 1, ink bottom 3 gives 16 + 12 +
            // 3 + 1 = 32.
            inkBottom = std::max(inkBottom, int(i) * metrics.lineSpacing() + metrics.ascent() + ink.bottom() + 1);
        }
        const int w = label.width(), h = label.height();
        if (inkRight > w || inkBottom > h)
            warning(
                &label, skinrule::caption,
                QStringLiteral("标题显示不全：需要 %1×%2，标签只有 %3×%4").arg(inkRight).arg(inkBottom).arg(w).arg(h));
    }

    void checkButton(const TuImageButton &b)
    {
        // States in a fixed order, normal, hot, down, disabled; stateNames matches them index by
        // index.
        const ButtonPicture *states[] = {b.picture(), b.pictureHot(), b.pictureDown(), b.pictureDisabled()};
        const QString stateNames[] = {QStringLiteral("常态"), QStringLiteral("获取焦点"), QStringLiteral("按下"),
                                      QStringLiteral("禁用")};
        // Only a missing or empty normal picture is warned about; the other states may be absent.
        if (!states[0] || states[0]->isEmpty())
            warning(&b, skinrule::noPicture, QStringLiteral("按钮没有常态图片，玩家看不到它"));
        QSize normal;
        for (int i = 0; i < 4; ++i) {
            if (!states[i] || states[i]->isEmpty())
                continue;
            // Every present picture is charged against the budget, even one whose size cannot be
            // read.
            const QSize size = checkPicture(&b, states[i]->data(), stateNames[i] + QStringLiteral("图片"));
            if (!size.isValid())
                continue;
            // The first measurable picture becomes the reference, usually the normal one; only
            // that one is compared with the button's size, and each later one with it.
            if (i == 0 || !normal.isValid()) {
                normal = size;
                if (size != QSize(b.width(), b.height()))
                    warning(&b, skinrule::pictureSize,
                            QStringLiteral("%1图片 %2×%3 与按钮大小 %4×%5 不同")
                                .arg(stateNames[i])
                                .arg(size.width())
                                .arg(size.height())
                                .arg(b.width())
                                .arg(b.height()));
            } else if (size != normal) {
                warning(&b, skinrule::pictureSize,
                        QStringLiteral("%1图片 %2×%3 与其他状态图片 %4×%5 大小不同")
                            .arg(stateNames[i])
                            .arg(size.width())
                            .arg(size.height())
                            .arg(normal.width())
                            .arg(normal.height()));
            }
        }
        checkOverlap(b);
    }

    // Measures a picture from its header and charges its decoded size; an invalid size when it says none.
    QSize checkPicture(const Component *c, const QByteArray &bytes, const QString &what)
    {
        if (bytes.isEmpty())
            return {};
        const QSize size = imageFileSize(bytes);
        const qint64 decoded = decodedBytes(size);
        m_charged += decoded;
        // One picture above the limit is an error by itself; otherwise the running total crossing
        // the limit warns once, at the crossing picture: with a 100 MB limit, pictures of 60 and
        // 50 MB warn at the second and later ones stay silent.
        if (decoded > m_limit)
            error(
                c, skinrule::pictureBudget,
                QStringLiteral("%1%2：单张图片超出可用内存 (%3 MB)").arg(what, kPictureTooBig).arg(m_limit / 1000000));
        else if (m_charged > m_limit && !m_overBudgetTold) {
            m_overBudgetTold = true;
            warning(c, skinrule::pictureBudget,
                    QStringLiteral("%1%2：皮肤的图片合计超出可用内存 (%3 MB)，有些图片将无法显示")
                        .arg(what, kPictureTooBig)
                        .arg(m_limit / 1000000));
        }
        return size;
    }

    // A button that a later sibling (drawn above it) covers in part takes none of the clicks there.
    void checkOverlap(const TuImageButton &b)
    {
        const WinControl *parent = b.parent();
        if (!parent || !b.visible())
            return;
        // Siblings later in the parent's list are drawn above, so only those after b can cover it.
        const auto &siblings = parent->controls();
        bool above = false;
        for (const Control *s : siblings) {
            if (s == &b) {
                above = true;
                continue;
            }
            // Only visible image buttons count as covering; the first one found is the only one
            // reported.
            if (above && s->visible() && dynamic_cast<const TuImageButton *>(s) &&
                s->boundsRect().intersects(b.boundsRect())) {
                warning(&b, skinrule::overlap, QStringLiteral("按钮被 %1 遮挡，被遮住的部分点击不到").arg(s->name()));
                return;
            }
        }
    }

    void checkTabOrders(const WinControl &container)
    {
        // One map per container, so equal tab orders in different containers do not clash.
        std::map<int, const Control *> seen;
        for (const Control *c : container.controls()) {
            const auto *w = dynamic_cast<const WinControl *>(c);
            if (!w)
                continue;
            if (!w->controls().empty())
                checkTabOrders(*w);
            // Only controls whose class stores a tab order can share one; the others take the order they
            // are created in.
            if (w->tabOrder() < 0 || !w->classInfo().findProperty(QStringLiteral("TabOrder")))
                continue;
            // The first control with an order keeps it; each later one is warned about, naming the
            // first.
            const auto [it, fresh] = seen.emplace(w->tabOrder(), w);
            if (!fresh)
                warning(w, skinrule::tabOrder,
                        QStringLiteral("与 %1 的 Tab 顺序同为 %2").arg(it->second->name()).arg(w->tabOrder()));
        }
    }

    void checkEmbeddedFiles()
    {
        const TEmbeddedFiles *files = m_form.embeddedFiles();
        // A form without embedded files runs no iterations.
        for (int i = 0; files && i < files->count(); ++i) {
            const QString file = files->item(i)->fileName();
            // Existence is checked on this machine at check time, a relative name against the
            // current directory; a directory does not count.
            if (file.isEmpty() || !QFileInfo(file).isFile())
                error(&m_form, skinrule::embeddedFile,
                      QStringLiteral("内嵌资源文件不存在：%1").arg(file.isEmpty() ? QStringLiteral("(空)") : file));
        }
    }

    static constexpr int kMaxMeasuredLines = 1000; // far below any label's bottom

    const TuForm &m_form;
    const qint64 m_limit;
    const bool m_measure;
    // Decoded bytes of every picture checked so far, form icon and all controls together.
    qint64 m_charged = 0;
    // Set once the total-over-budget warning has been given.
    bool m_overBudgetTold = false;
    std::vector<SkinProblem> m_problems;
};

} // namespace

// A fresh Checker per call, so the running total and the one-time warning never carry over between
// checks.
std::vector<SkinProblem> checkSkin(const TuForm &form, const PictureBudget &budget)
{
    return Checker(form, budget).run();
}

int errorCount(const std::vector<SkinProblem> &problems)
{
    return int(std::count_if(problems.begin(), problems.end(),
                             [](const SkinProblem &p) { return p.severity == SkinProblem::Error; }));
}

QString severityName(SkinProblem::Severity s)
{
    return s == SkinProblem::Error ? QStringLiteral("error") : QStringLiteral("warning");
}

} // namespace vorn
