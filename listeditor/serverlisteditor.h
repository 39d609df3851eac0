#pragma once
// The launcher list editor: one TServerInfo at a time, its web addresses and resource folder, the three
// lists (servers, update items, data-file passwords) with add/edit dialogs, and the pages of client,
// micro-client, launcher update, registration and client style settings. Saves go through the atomic list
// file writer; a file that holds no list or a damaged one leaves the open list and its path as they were.
// The fields show what a save writes (an empty resource folder is saved as the default one), and the
// caption marks unsaved changes with " *".
#include <QDialog>

#include <array>
#include <functional>
#include <memory>

class QAbstractButton;
class QAction;
class QButtonGroup;
class QCheckBox;
class QComboBox;
class QLineEdit;
class QPlainTextEdit;
class QSpinBox;
class QTabWidget;
class QToolBar;
class QTreeWidget;
class QTreeWidgetItem;

namespace vorn {

class PasswordField;
class TServerInfo;
class TuCollection;
class TuCollectionItem;

class TFrmServerList : public QDialog {
    Q_OBJECT
public:
    explicit TFrmServerList(QWidget *parent = nullptr);
    ~TFrmServerList() override;

    static QString caption() { return QStringLiteral("登陆器列表制作"); }
    static QString saveQuestion() { return QStringLiteral("列表文件已经更新,需要保存吗?"); }

    // Opens a list file; false (with a message, the open list and path kept) when it holds no list or
    // cannot be read.
    bool openFile(const QString &path);
    void newList();     // "新建", after the question
    void openCommand(); // "打开", after the question
    bool save();        // "保存"; false when nothing was saved
    bool saveAs();      // "另存为": asks for a name, starting at the list's own; the list then lives there
    // Asks before discarding unsaved changes; false when the operator keeps them (Cancel, or a failed save).
    bool askToSave();

    QString filePath() const { return m_filePath; }
    bool modified() const { return m_modified; }
    TServerInfo &list() const { return *m_list; }

    // The three lists and their commands.
    enum ListKind { Servers, Updates, SecurityFiles };
    struct ListPage {
        QTreeWidget *view = nullptr;
        QAction *add = nullptr, *remove = nullptr, *edit = nullptr, *up = nullptr, *down = nullptr;
        QAction *showPasswords = nullptr; // servers and data-file passwords
    };
    const ListPage &page(ListKind kind) const { return m_pages[kind]; }
    void addItem(ListKind kind);
    void editItem(ListKind kind);
    void removeItem(ListKind kind);
    void moveItem(ListKind kind, int step);
    void testDownload();

    QAction *actNew, *actOpen, *actSave, *actSaveAs, *actClose, *actTestDownload;
    QTabWidget *pages;
    QLineEdit *homeURL, *contactURL, *payURL, *loginURL, *resFolder;
    // Client settings.
    QCheckBox *fullScreen, *do3D, *vBlank, *classicsUI, *createShortCut;
    QComboBox *displaySize;
    QSpinBox *maxClient;
    QLineEdit *clientFileName;
    // Micro-client.
    QCheckBox *enabledMini;
    PasswordField *miniPwd;
    QPlainTextEdit *miniURL;
    // Launcher update.
    QLineEdit *loginVerURL, *loginVerFile, *loginVerMD5;
    QAbstractButton *loginVerBrowse;
    QComboBox *loginVerKind;
    QCheckBox *loginVerZip;
    std::array<QCheckBox *, 16> registration{};
    // Client style.
    QButtonGroup *clientType, *assistantKind;
    QCheckBox *autoClientType;

Q_SIGNALS:
    // A list file was opened or saved (the program keeps the recent files).
    void listFileUsed(const QString &path);

public Q_SLOTS:
    void reject() override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QWidget *buildListPage(ListKind kind, const QStringList &columns, const QList<int> &widths, int stretch,
                           bool checkBoxes, bool testCommand);
    QWidget *buildClientPage();
    QWidget *buildMiniPage();
    QWidget *buildLauncherPage();
    QWidget *buildStylePage();
    void watch(QWidget *control);
    void browseLauncherFile();

    TuCollection *collection(ListKind kind) const;
    void fillRow(ListKind kind, QTreeWidgetItem *row, TuCollectionItem *item);
    QTreeWidgetItem *insertRow(ListKind kind, int index);
    int selectedIndex(ListKind kind) const;
    void rowChanged(ListKind kind, QTreeWidgetItem *row, int column);
    bool runItemDialog(ListKind kind, TuCollectionItem &item, bool adding);

    void modelToControls();
    void controlsToModel();
    void setModified();
    void updateCommands();
    bool saveTo(const QString &path);

    QString m_filePath;
    std::unique_ptr<TServerInfo> m_list;
    bool m_loading = false;
    bool m_modified = false;
    std::array<ListPage, 3> m_pages;
};

} // namespace vorn
