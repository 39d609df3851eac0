/*
 * Implements the editor window for a launcher list: one TServerInfo in m_list is shown in line
 * edits, check boxes, combo boxes, button groups and three list pages for servers, update items
 * and protected files. modelToControls copies the list into the controls with m_loading raised, so
 * their change signals do not mark the document modified. controlsToModel copies the controls back
 * before each save, except the client file name, which goes to the list as it is typed.
 * setModified and updateCommands keep the title's star, the save action and each page's commands
 * in step with the modified flag and the selections, and askToSave guards new, open and close.
 */
#include "listeditor/serverlisteditor.h"

#include "crypto/ciphers.h"
#include "framework/error.h"
#include "launcherlist/serverlistfile.h"
#include "listeditor/filenamevalidator.h"
#include "listeditor/passwordfield.h"
#include "widgets/dialogs.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QSpinBox>
#include <QStyle>
#include <QTabWidget>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace vorn {

namespace {

QString listFilter()
{
    return QStringLiteral("登陆器列表文件 (*.txt)");
}
// The folder a list stores for an empty 资源文件夹名称, as the list model decides it.
QString defaultResFolder()
{
    // The default is read once from a fresh TServerInfo given an empty folder, so the editor shows
    // whatever the model puts in place of an empty value.
    static const QString folder = [] {
        TServerInfo probe;
        probe.setResFolder(QString());
        return probe.resFolder();
    }();
    return folder;
}

// Pairs a registration check box caption with the getter and setter of its flag on TServerInfo, so
// one loop loads the sixteen boxes and one loop stores them.
struct RegistrationFlag {
    const char *caption;
    bool (TServerInfo::*get)() const;
    void (TServerInfo::*set)(bool);
};

// The order sets each box's place in the two-column grid, entry i at row i / 2 and column i % 2;
// entries 2 and 3, the name field's show and required options, share row 1.
const RegistrationFlag kRegistration[16] = {
    {"账号必须包含字母和数字", &TServerInfo::idLetterNum, &TServerInfo::setIDLetterNum},
    {"账号第一位必须是字母", &TServerInfo::idFirstLetter, &TServerInfo::setIDFirstLetter},
    {"显示姓名字段", &TServerInfo::idShowName, &TServerInfo::setIDShowName},
    {"姓名字段必须输入", &TServerInfo::idNameReq, &TServerInfo::setIDNameReq},
    {"显示生日字段", &TServerInfo::idShowBirth, &TServerInfo::setIDShowBirth},
    {"生日字段必须输入", &TServerInfo::idBirthReq, &TServerInfo::setIDBirthReq},
    {"显示问答项字段", &TServerInfo::idShowQS, &TServerInfo::setIDShowQS},
    {"问答项字段必须输入", &TServerInfo::idQSReq, &TServerInfo::setIDQSReq},
    {"显示邮箱地址字段", &TServerInfo::idShowMail, &TServerInfo::setIDShowMail},
    {"邮箱地址字段必须输入", &TServerInfo::idMailReq, &TServerInfo::setIDMailReq},
    {"显示QQ字段", &TServerInfo::idShowQQ, &TServerInfo::setIDShowQQ},
    {"QQ字段必须输入", &TServerInfo::idQQReq, &TServerInfo::setIDQQReq},
    {"显示身份证号码字段", &TServerInfo::idShowID, &TServerInfo::setIDShowID},
    {"身份证号码字段必须输入", &TServerInfo::idIDReq, &TServerInfo::setIDIDReq},
    {"显示手机号码字段", &TServerInfo::idShowMobile, &TServerInfo::setIDShowMobile},
    {"手机号码字段必须输入", &TServerInfo::idMobileReq, &TServerInfo::setIDMobileReq},
};

QLineEdit *lineEdit(QWidget *parent, const char *name)
{
    auto *edit = new QLineEdit(parent);
    edit->setObjectName(QString::fromLatin1(name));
    return edit;
}

QCheckBox *checkBox(QWidget *parent, const char *name, const QString &text)
{
    auto *box = new QCheckBox(text, parent);
    box->setObjectName(QString::fromLatin1(name));
    return box;
}

QLabel *redNote(const QString &text, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setStyleSheet(QStringLiteral("color: red"));
    label->setWordWrap(true);
    return label;
}

} // namespace

TFrmServerList::TFrmServerList(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                          Qt::WindowCloseButtonHint),
      m_list(std::make_unique<TServerInfo>())
{
    setObjectName(QStringLiteral("TFrmServerList"));
    setWindowTitle(caption());
    auto *layout = new QVBoxLayout(this);

    auto *bar = new QToolBar(QStringLiteral("工具栏"), this);
    bar->setObjectName(QStringLiteral("ToolBar"));
    bar->setToolButtonStyle(Qt::ToolButtonTextOnly);
    // New and Open first run askToSave, which may save, and go ahead only when it returns true.
    actNew = bar->addAction(QStringLiteral("新建"), this, [this] {
        if (askToSave())
            newList();
    });
    actOpen = bar->addAction(QStringLiteral("打开"), this, [this] {
        if (askToSave())
            openCommand();
    });
    actSave = bar->addAction(QStringLiteral("保存"), this, [this] { save(); });
    actSaveAs = bar->addAction(QStringLiteral("另存为"), this, [this] { saveAs(); });
    bar->addSeparator();
    actClose = bar->addAction(QStringLiteral("关闭"), this, &QWidget::close);
    actSave->setShortcut(QKeySequence::Save);
    layout->addWidget(bar);

    auto *panel = new QFormLayout;
    homeURL = lineEdit(this, "HomeURL");
    contactURL = lineEdit(this, "ContactURL");
    payURL = lineEdit(this, "PayURL");
    loginURL = lineEdit(this, "LoginURL");
    resFolder = lineEdit(this, "ResFolder");
    // Left empty, the field saves the default folder: it says so rather than look as if nothing were saved.
    resFolder->setToolTip(QStringLiteral("在客户端专属资源文件储存位置，默认为“%1”").arg(defaultResFolder()));
    resFolder->setPlaceholderText(defaultResFolder());
    panel->addRow(QStringLiteral("主页网址"), homeURL);
    panel->addRow(QStringLiteral("联系方式网址"), contactURL);
    panel->addRow(QStringLiteral("充值网址"), payURL);
    panel->addRow(QStringLiteral("登陆器内嵌网页地址"), loginURL);
    panel->addRow(QStringLiteral("资源文件夹名称"), resFolder);
    layout->addLayout(panel);
    // Every edit of these fields marks the list modified, unless m_loading is set.
    for (QLineEdit *e : {homeURL, contactURL, payURL, loginURL, resFolder})
        watch(e);

    pages = new QTabWidget(this);
    pages->setObjectName(QStringLiteral("PageControl"));
    // After the widths come the stretching column, whether rows carry check boxes, and whether the
    // page has the test-download command; the stretching column's width is not used, hence its 0.
    pages->addTab(buildListPage(Servers,
                                {QStringLiteral("分组"), QStringLiteral("名称"), QStringLiteral("显示名称"),
                                 QStringLiteral("IP/域名"), QStringLiteral("端口"), QStringLiteral("封包密码")},
                                {90, 0, 150, 150, 55, 95}, 1, true, false),
                  QStringLiteral("分区列表"));
    pages->addTab(buildListPage(Updates,
                                {QStringLiteral("地址"), QStringLiteral("是否压缩"), QStringLiteral("安装路径"),
                                 QStringLiteral("文件名称"), QStringLiteral("MD5值"), QStringLiteral("下载方式"),
                                 QStringLiteral("优先级")},
                                {0, 60, 100, 100, 100, 75, 100}, 0, true, true),
                  QStringLiteral("补丁更新列表"));
    pages->addTab(
        buildListPage(SecurityFiles, {QStringLiteral("Data文件"), QStringLiteral("密码")}, {0, 150}, 0, false, false),
        QStringLiteral("素材密码"));
    pages->addTab(buildClientPage(), QStringLiteral("客户端控制"));
    pages->addTab(buildMiniPage(), QStringLiteral("微端控制"));
    pages->addTab(buildLauncherPage(), QStringLiteral("登陆器设置"));
    pages->addTab(buildStylePage(), QStringLiteral("客户端样式管理"));
    pages->setCurrentIndex(0);
    layout->addWidget(pages, 1);

    resize(771, 561);
    // Fills the controls from the empty list made in the initializer; modelToControls ends in
    // updateCommands, which sets the title and the command states.
    modelToControls();
}

TFrmServerList::~TFrmServerList() = default;

// ------------------------------------------------------------------------------------------ building

QWidget *TFrmServerList::buildListPage(ListKind kind, const QStringList &columns, const QList<int> &widths, int stretch,
                                       bool checkBoxes, bool testCommand)
{
    auto *page = new QWidget;
    auto *layout = new QVBoxLayout(page);
    auto *bar = new QToolBar(page);
    bar->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    // m_pages and the names table are indexed by kind, and the loops over three pages use
    // ListKind(k), so the kinds count 0 to 2 in the order Servers, Updates, SecurityFiles.
    ListPage &p = m_pages[kind];
    p.add = bar->addAction(QStringLiteral("增加"), this, [this, kind] { addItem(kind); });
    p.remove = bar->addAction(QStringLiteral("删除"), this, [this, kind] { removeItem(kind); });
    p.edit = bar->addAction(QStringLiteral("编辑"), this, [this, kind] { editItem(kind); });
    p.up = bar->addAction(style()->standardIcon(QStyle::SP_ArrowUp), QString(), this,
                          [this, kind] { moveItem(kind, -1); });
    p.up->setToolTip(QStringLiteral("上移"));
    p.down = bar->addAction(style()->standardIcon(QStyle::SP_ArrowDown), QString(), this,
                            [this, kind] { moveItem(kind, 1); });
    p.down->setToolTip(QStringLiteral("下移"));
    if (testCommand) {
        bar->addSeparator();
        // Only the updates page passes testCommand, so actTestDownload is created once;
        // updateCommands uses it.
        actTestDownload = bar->addAction(QStringLiteral("测试下载"), this, &TFrmServerList::testDownload);
    }
    // The updates page has no password column, so only the other two pages get the show-passwords
    // toggle.
    if (kind != Updates) {
        bar->addSeparator();
        p.showPasswords = bar->addAction(QStringLiteral("显示密码"));
        p.showPasswords->setCheckable(true);
        connect(p.showPasswords, &QAction::toggled, this, [this, kind] {
            // The rows are refilled with m_loading raised, and its earlier value is restored
            // afterwards, so a caller that was already loading stays loading.
            const bool loading = std::exchange(m_loading, true);
            for (int i = 0; i < m_pages[kind].view->topLevelItemCount(); ++i)
                fillRow(kind, m_pages[kind].view->topLevelItem(i), collection(kind)->item(i));
            m_loading = loading;
        });
    }
    layout->addWidget(bar);

    auto *view = new QTreeWidget(page);
    static const char *const names[] = {"LvServers", "LvUpdates", "LvSecurityFiles"};
    view->setObjectName(QString::fromLatin1(names[kind]));
    view->setRootIsDecorated(false);
    view->setUniformRowHeights(true);
    view->setSelectionMode(QAbstractItemView::SingleSelection);
    view->setSelectionBehavior(QAbstractItemView::SelectRows);
    view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    view->setHeaderLabels(columns);
    // With last-section stretch off, only the column named by stretch takes the spare width, and
    // the others keep their listed widths.
    view->header()->setStretchLastSection(false);
    for (int i = 0; i < widths.size(); ++i) {
        if (i == stretch)
            view->header()->setSectionResizeMode(i, QHeaderView::Stretch);
        else
            view->setColumnWidth(i, widths[i]);
    }
    // The check-box choice is kept as a dynamic property of the view rather than as a member.
    view->setProperty("checkBoxes", checkBoxes);
    p.view = view;
    layout->addWidget(view);
    connect(view, &QTreeWidget::itemSelectionChanged, this, &TFrmServerList::updateCommands);
    connect(view, &QTreeWidget::itemDoubleClicked, this, [this, kind] { editItem(kind); });
    connect(view, &QTreeWidget::itemChanged, this,
            [this, kind](QTreeWidgetItem *row, int column) { rowChanged(kind, row, column); });
    view->installEventFilter(this);
    return page;
}

QWidget *TFrmServerList::buildClientPage()
{
    auto *page = new QWidget;
    auto *layout = new QFormLayout(page);
    fullScreen = checkBox(page, "FullScreen", QStringLiteral("全屏"));
    do3D = checkBox(page, "Do3D", QStringLiteral("3D加速"));
    vBlank = checkBox(page, "VBlank", QStringLiteral("垂直同步"));
    classicsUI = checkBox(page, "ClassicsUI", QStringLiteral("经典界面"));
    // The classic-interface box shows the list's value but cannot be changed here; controlsToModel
    // still writes its state back.
    classicsUI->setEnabled(false);
    createShortCut = checkBox(page, "CreateShortCut", QStringLiteral("允许创建快捷方式"));
    auto *boxes = new QHBoxLayout;
    for (QCheckBox *b : {fullScreen, do3D, vBlank, classicsUI, createShortCut}) {
        boxes->addWidget(b);
        watch(b);
    }
    boxes->addStretch();
    layout->addRow(boxes);
    displaySize = new QComboBox(page);
    displaySize->setObjectName(QStringLiteral("DisplaySize"));
    displaySize->addItems(displaySizeTexts());
    maxClient = new QSpinBox(page);
    maxClient->setObjectName(QStringLiteral("MaxClient"));
    // The range is 1 to 30 clients; modelToControls shows a stored 0 as 1.
    maxClient->setRange(1, 30);
    clientFileName = lineEdit(page, "ClientFileName");
    clientFileName->setValidator(new FileNameValidator(clientFileName));
    layout->addRow(QStringLiteral("默认分辨率"), displaySize);
    layout->addRow(QStringLiteral("可打开客户端最大数量"), maxClient);
    layout->addRow(QStringLiteral("TeskClient.dat更名"), clientFileName);
    watch(displaySize);
    watch(maxClient);
    watch(clientFileName);
    // The file name goes into the list at once, as typed.
    connect(clientFileName, &QLineEdit::textChanged, this, [this](const QString &text) {
        // The change is ignored while m_loading is set, when the text came from the list itself.
        if (!m_loading)
            m_list->setClientFileName(text);
    });
    return page;
}

QWidget *TFrmServerList::buildMiniPage()
{
    auto *page = new QWidget;
    auto *layout = new QFormLayout(page);
    enabledMini = checkBox(page, "EnabledMini", QStringLiteral("启用微端"));
    miniPwd = new PasswordField(page);
    miniPwd->setObjectName(QStringLiteral("MiniPwd"));
    miniPwd->setToolTip(QStringLiteral("本密码需要和微端服务器密码一致，可有效防止资源被其他客户端下载"));
    miniURL = new QPlainTextEdit(page);
    miniURL->setObjectName(QStringLiteral("MiniURL"));
    miniURL->setLineWrapMode(QPlainTextEdit::NoWrap);
    miniURL->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    miniURL->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    layout->addRow(enabledMini);
    layout->addRow(QStringLiteral("微端资源下载密码"), miniPwd);
    layout->addRow(QStringLiteral("微端资源服务器列表"), miniURL);
    layout->addRow(redNote(QStringLiteral("注：微端服务器地址。格式为：IP/域名:端口，如http://127.0.0.1:8080"), page));
    layout->addRow(
        redNote(QStringLiteral(
                    "资源服务器可以为多个，列表中每一行填写一个服务器地址（资源服务器可位于不同机器和不同网络环境）"),
                page));
    watch(enabledMini);
    watch(miniPwd->edit());
    watch(miniURL);
    return page;
}

QWidget *TFrmServerList::buildLauncherPage()
{
    auto *page = new QWidget;
    auto *layout = new QVBoxLayout(page);
    auto *update = new QGroupBox(QStringLiteral("登录器更新设置"), page);
    auto *form = new QFormLayout(update);
    loginVerURL = lineEdit(update, "LoginVerURL");
    loginVerURL->setToolTip(QStringLiteral("指定登陆器下载地址"));
    loginVerFile = lineEdit(update, "LoginVerFile");
    loginVerFile->setToolTip(QStringLiteral("选择登陆器文件取出文件名及MD5编码"));
    auto *browse = new QToolButton(update);
    browse->setText(QStringLiteral("..."));
    browse->setObjectName(QStringLiteral("LoginVerBrowse"));
    loginVerBrowse = browse;
    connect(browse, &QToolButton::clicked, this, &TFrmServerList::browseLauncherFile);
    auto *fileRow = new QHBoxLayout;
    fileRow->addWidget(loginVerFile, 1);
    fileRow->addWidget(browse);
    loginVerMD5 = lineEdit(update, "LoginVerMD5");
    loginVerKind = new QComboBox(update);
    loginVerKind->setObjectName(QStringLiteral("LoginVerKind"));
    loginVerKind->addItems(downKindTexts());
    loginVerZip = checkBox(update, "LoginVerZip", QStringLiteral("是否压缩"));
    loginVerZip->setToolTip(QStringLiteral("指定下载的文件是否为RAR格式"));
    form->addRow(QStringLiteral("下载地址"), loginVerURL);
    form->addRow(QStringLiteral("文件名称"), fileRow);
    form->addRow(QStringLiteral("MD5编码"), loginVerMD5);
    form->addRow(QStringLiteral("下载方式"), loginVerKind);
    form->addRow(loginVerZip);
    for (QWidget *w :
         std::initializer_list<QWidget *>{loginVerURL, loginVerFile, loginVerMD5, loginVerKind, loginVerZip})
        watch(w);
    layout->addWidget(update);

    auto *account = new QGroupBox(QStringLiteral("账号注册"), page);
    auto *grid = new QGridLayout(account);
    // There are sixteen boxes, one per kRegistration entry and in its order; the loops in
    // modelToControls and controlsToModel use the same indices.
    for (int i = 0; i < 16; ++i) {
        registration[i] = new QCheckBox(QString::fromUtf8(kRegistration[i].caption), account);
        grid->addWidget(registration[i], i / 2, i % 2);
        watch(registration[i]);
    }
    layout->addWidget(account);
    layout->addStretch();
    return page;
}

QWidget *TFrmServerList::buildStylePage()
{
    auto *page = new QWidget;
    auto *layout = new QVBoxLayout(page);
    auto *style = new QGroupBox(QStringLiteral("客户端样式管理"), page);
    auto *styleLayout = new QVBoxLayout(style);
    // Button ids are the indices into the text list, so a checked id is the value stored in the
    // list.
    clientType = new QButtonGroup(this);
    const QStringList types = clientTypeTexts();
    for (int i = 0; i < types.size(); ++i) {
        auto *radio = new QRadioButton(types[i], style);
        clientType->addButton(radio, i);
        styleLayout->addWidget(radio);
    }
    autoClientType = checkBox(style, "AutoClientType", QStringLiteral("允许自适应客户端样式"));
    styleLayout->addWidget(autoClientType);
    layout->addWidget(style);
    auto *assistant = new QGroupBox(QStringLiteral("内挂样式"), page);
    auto *assistantLayout = new QVBoxLayout(assistant);
    assistantKind = new QButtonGroup(this);
    const QStringList kinds = assistantKindTexts();
    for (int i = 0; i < kinds.size(); ++i) {
        auto *radio = new QRadioButton(kinds[i], assistant);
        assistantKind->addButton(radio, i);
        assistantLayout->addWidget(radio);
    }
    layout->addWidget(assistant);
    layout->addStretch();
    watch(autoClientType);
    // When the selection moves, an exclusive group signals twice, once for the button turned off
    // and once for the one turned on; only turning on counts as a change.
    for (QButtonGroup *g : {clientType, assistantKind})
        connect(g, &QButtonGroup::idToggled, this, [this](int, bool on) {
            if (on)
                setModified();
        });
    return page;
}

bool TFrmServerList::eventFilter(QObject *watched, QEvent *event)
{
    // The Delete key deletes the selected row of the list that has the focus.
    if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent *>(event)->key() == Qt::Key_Delete &&
        static_cast<QKeyEvent *>(event)->modifiers() == Qt::NoModifier)
        for (int k = 0; k < 3; ++k)
            if (watched == m_pages[k].view) {
                removeItem(ListKind(k));
                return true;
            }
    return QDialog::eventFilter(watched, event);
}

void TFrmServerList::watch(QWidget *control)
{
    // Each control type is connected to its own change signal; a widget of any other type is left
    // unwatched without notice.
    if (auto *e = qobject_cast<QLineEdit *>(control))
        connect(e, &QLineEdit::textChanged, this, &TFrmServerList::setModified);
    else if (auto *b = qobject_cast<QCheckBox *>(control))
        connect(b, &QCheckBox::toggled, this, &TFrmServerList::setModified);
    else if (auto *c = qobject_cast<QComboBox *>(control))
        connect(c, &QComboBox::currentIndexChanged, this, &TFrmServerList::setModified);
    else if (auto *s = qobject_cast<QSpinBox *>(control))
        connect(s, &QSpinBox::valueChanged, this, &TFrmServerList::setModified);
    else if (auto *t = qobject_cast<QPlainTextEdit *>(control))
        connect(t, &QPlainTextEdit::textChanged, this, &TFrmServerList::setModified);
}

// ------------------------------------------------------------------------------------------ documents

void TFrmServerList::newList()
{
    // Replacing the list forgets the path, so the next save asks for a file name.
    m_list = std::make_unique<TServerInfo>();
    m_filePath.clear();
    modelToControls();
    m_modified = false;
    updateCommands();
}

bool TFrmServerList::openFile(const QString &path)
{
    // Read into a list of its own: the open list and its path stay unless the file holds a list.
    auto loaded = std::make_unique<TServerInfo>();
    try {
        // A false return means the file was read but held no list, and an Error means it could not
        // be read; in both cases the current list stays.
        if (!loadListFile(path, *loaded)) {
            dialogs::warning(this, QStringLiteral("文件“%1”中没有登陆器列表，当前列表保持不变。").arg(path));
            return false;
        }
    } catch (const Error &e) {
        dialogs::warning(this, QStringLiteral("无法打开登陆器列表“%1”：%2\n当前列表保持不变。").arg(path, e.message()));
        return false;
    }
    m_list = std::move(loaded);
    m_filePath = path;
    modelToControls();
    m_modified = false;
    updateCommands();
    // listFileUsed is emitted only after a successful open or save.
    Q_EMIT listFileUsed(path);
    return true;
}

void TFrmServerList::openCommand()
{
    // The open dialog starts in the folder of the file being edited.
    const QString path =
        dialogs::openFileName(this, QStringLiteral("打开"), QFileInfo(m_filePath).path(), listFilter());
    if (!path.isEmpty())
        openFile(path);
}

bool TFrmServerList::save()
{
    QString path = m_filePath;
    if (path.isEmpty()) {
        // Only an untitled list asks for a name. Cancelling returns false, which askToSave passes
        // on, so the pending new, open or close stops.
        path = dialogs::saveFileName(this, QStringLiteral("保存"), QString(), listFilter(), QStringLiteral("txt"));
        if (path.isEmpty())
            return false;
    }
    return saveTo(path);
}

bool TFrmServerList::saveAs()
{
    const QString path =
        dialogs::saveFileName(this, QStringLiteral("另存为"), m_filePath, listFilter(), QStringLiteral("txt"));
    // Save As always asks, starting from the current path; cancelling leaves the path and the
    // modified flag unchanged.
    return !path.isEmpty() && saveTo(path);
}

bool TFrmServerList::saveTo(const QString &path)
{
    // The model holds the fields' values only after controlsToModel, so it runs before every
    // write.
    controlsToModel();
    try {
        saveListFile(*m_list, path);
    } catch (const Error &e) {
        dialogs::warning(this, QStringLiteral("无法保存登陆器列表“%1”：%2").arg(path, e.message()));
        return false;
    }
    m_filePath = path;
    m_modified = false;
    // A field emptied before the save shows what was written.
    const bool loading = std::exchange(m_loading, true);
    resFolder->setText(m_list->resFolder());
    m_loading = loading;
    updateCommands();
    Q_EMIT listFileUsed(path);
    return true;
}

bool TFrmServerList::askToSave()
{
    if (!m_modified)
        return true;
    // Yes saves and goes on only if the save succeeds, No discards the changes, and Cancel or
    // closing the question stops.
    switch (dialogs::question(this, saveQuestion(), dialogs::YesButton | dialogs::NoButton | dialogs::CancelButton)) {
    case dialogs::Answer::Yes:
        return save();
    case dialogs::Answer::No:
        return true;
    default:
        return false;
    }
}

void TFrmServerList::reject()
{
    // Escape, the title bar's close button and the close action all reach reject, so unsaved
    // changes are offered for saving first.
    if (askToSave())
        QDialog::reject();
}

// ------------------------------------------------------------------------------------------ model and controls

void TFrmServerList::modelToControls()
{
    const bool loading = std::exchange(m_loading, true);
    const TServerInfo &l = *m_list;
    homeURL->setText(l.homeURL());
    contactURL->setText(l.contactURL());
    payURL->setText(l.payURL());
    loginURL->setText(l.loginURL());
    // A list read without a folder (a new one, or a file without the element) saves the default one.
    resFolder->setText(l.resFolder().isEmpty() ? defaultResFolder() : l.resFolder());
    fullScreen->setChecked(l.fullScreen());
    do3D->setChecked(l.do3D());
    vBlank->setChecked(l.vBlank());
    classicsUI->setChecked(l.classicsUI());
    createShortCut->setChecked(l.createShortCut());
    // The enum value is used as the combo index, so displaySizeTexts lists the sizes in enum
    // order.
    displaySize->setCurrentIndex(int(l.displaySize()));
    // A stored 0 shows as 1, the spin box's minimum; controlsToModel in turn never writes less
    // than 1.
    maxClient->setValue(l.maxClient() == 0 ? 1 : l.maxClient());
    clientFileName->setText(l.clientFileName());
    enabledMini->setChecked(l.enabledMini());
    miniPwd->setText(l.miniPwd());
    miniURL->setPlainText(l.miniURL());
    loginVerURL->setText(l.loginVerURL());
    loginVerFile->setText(l.loginVerFile());
    loginVerMD5->setText(l.loginVerMD5());
    loginVerKind->setCurrentIndex(int(l.loginVerKind()));
    loginVerZip->setChecked(l.loginVerZip());
    for (int i = 0; i < 16; ++i) {
        // Through a reference: `(l.*kRegistration[i].get)()` makes GCC 12's undefined-behaviour sanitizer
        // compute a wild index and crash the sanitizer build.
        const RegistrationFlag &flag = kRegistration[i];
        registration[i]->setChecked((l.*flag.get)());
    }
    // A value outside the buttons checks none.
    for (QButtonGroup *g : {clientType, assistantKind}) {
        // Exclusivity is lifted for a moment, because an exclusive group cannot uncheck its
        // checked button; afterwards only a value that matches a button id checks a button.
        g->setExclusive(false);
        for (QAbstractButton *b : g->buttons())
            b->setChecked(false);
        g->setExclusive(true);
    }
    if (QAbstractButton *b = clientType->button(l.clientType()))
        b->setChecked(true);
    autoClientType->setChecked(l.autoClientType());
    if (QAbstractButton *b = assistantKind->button(l.assistantKind()))
        b->setChecked(true);

    for (int k = 0; k < 3; ++k) {
        const auto kind = ListKind(k);
        // The rows are rebuilt from the collections with one insertRow per item, so a list with 3
        // servers gives 3 rows on the first page.
        m_pages[k].view->clear();
        for (int i = 0; i < collection(kind)->count(); ++i)
            insertRow(kind, i);
    }
    m_loading = loading;
    updateCommands();
}

void TFrmServerList::controlsToModel()
{
    TServerInfo &l = *m_list;
    l.setHomeURL(homeURL->text());
    l.setContactURL(contactURL->text());
    l.setPayURL(payURL->text());
    l.setLoginURL(loginURL->text());
    l.setResFolder(resFolder->text());
    l.setFullScreen(fullScreen->isChecked());
    l.setDo3D(do3D->isChecked());
    l.setVBlank(vBlank->isChecked());
    l.setClassicsUI(classicsUI->isChecked());
    l.setCreateShortCut(createShortCut->isChecked());
    // A combo with no current item (-1) leaves the list's value as it is rather than writing an
    // invalid enum.
    if (displaySize->currentIndex() >= 0)
        l.setDisplaySize(TDisplaySize(displaySize->currentIndex()));
    // The quint8 cast keeps the value, since the spin box stops at 30.
    l.setMaxClient(quint8(std::max(1, maxClient->value())));
    l.setClientFileName(clientFileName->text());
    l.setEnabledMini(enabledMini->isChecked());
    l.setMiniPwd(miniPwd->text());
    // The text edit separates lines with "\n" and the list gets "\r\n", so two addresses on two
    // lines become "a\r\nb".
    l.setMiniURL(miniURL->toPlainText().split(u'\n').join(QStringLiteral("\r\n")));
    l.setLoginVerURL(loginVerURL->text());
    l.setLoginVerFile(loginVerFile->text());
    l.setLoginVerMD5(loginVerMD5->text());
    if (loginVerKind->currentIndex() >= 0)
        l.setLoginVerKind(TupDownKind(loginVerKind->currentIndex()));
    l.setLoginVerZip(loginVerZip->isChecked());
    for (int i = 0; i < 16; ++i) {
        const RegistrationFlag &flag = kRegistration[i]; // through a reference: see modelToControls
        (l.*flag.set)(registration[i]->isChecked());
    }
    // With no button checked, which happens after loading a value outside the ids, the list keeps
    // its value.
    if (clientType->checkedId() >= 0)
        l.setClientType(quint8(clientType->checkedId()));
    l.setAutoClientType(autoClientType->isChecked());
    if (assistantKind->checkedId() >= 0)
        l.setAssistantKind(quint8(assistantKind->checkedId()));
}

void TFrmServerList::setModified()
{
    // Changes made while loading come from the list itself, so they do not mark it modified.
    if (m_loading)
        return;
    m_modified = true;
    updateCommands();
}

void TFrmServerList::updateCommands()
{
    // The caption names the file being edited and, as a skin tab does, marks unsaved changes.
    const QString title =
        m_filePath.isEmpty() ? caption() : caption() + QStringLiteral(" - ") + QDir::toNativeSeparators(m_filePath);
    setWindowTitle(m_modified ? title + QStringLiteral(" *") : title);
    // Save is enabled only while there are unsaved changes; Save As stays enabled.
    actSave->setEnabled(m_modified);
    for (int k = 0; k < 3; ++k) {
        const ListPage &p = m_pages[k];
        const int row = selectedIndex(ListKind(k));
        const int count = p.view->topLevelItemCount();
        p.remove->setEnabled(row >= 0);
        p.edit->setEnabled(row >= 0);
        // With 4 rows and row 3 selected, up is enabled and down is not; with no selection (-1),
        // remove, edit, up and down are all off.
        p.up->setEnabled(row > 0);
        p.down->setEnabled(row >= 0 && row < count - 1);
    }
    actTestDownload->setEnabled(selectedIndex(Updates) >= 0);
}

void TFrmServerList::browseLauncherFile()
{
    const QString file =
        dialogs::openFileName(this, QStringLiteral("选择登陆器"), QString(), QStringLiteral("可执行文件 (*.exe)"));
    if (file.isEmpty())
        return;
    try {
        // The MD5 is computed first, so if the file cannot be read, neither field changes.
        loginVerMD5->setText(FileMd5Text(file));
    } catch (const Error &e) {
        dialogs::warning(this, QStringLiteral("无法读取文件：") + e.message());
        return;
    }
    // Only the file's name goes into the list, not its folder.
    loginVerFile->setText(QFileInfo(file).fileName());
    // setText already marks the list modified through watch when a text changes; this call also
    // covers picking a file whose name and MD5 are already shown.
    setModified();
}

} // namespace vorn
