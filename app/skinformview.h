#pragma once
// The skin editor: one skin in its tab. The component picker and the property inspector on the left, the
// design surface in the middle, the palette of launcher classes on the right, a status bar with the build
// progress below; its commands join the main window's toolbar. It opens, saves and previews skins, edits
// the embedded files, builds the launcher, and writes a recovery file of unsaved changes every minute.
#include "app/documenthost.h"
#include "framework/component.h"

#include <QTimer>
#include <memory>

class QAction;
class QComboBox;
class QLabel;
class QProgressBar;
class QPushButton;

namespace vorn {

class ComponentPalette;
class ComponentPicker;
class DesignEditors;
class DesignCanvas;
class DesignSurface;
class FormDesigner;
class InteractiveBuild;
class LayersPanel;
class ProblemsPanel;
class PropertyGrid;
class SkinDocument;
class SkinRecovery;
class TuForm;

class SkinFormView : public SkinDocumentWindow {
    Q_OBJECT
public:
    explicit SkinFormView(QWidget *parent = nullptr);
    ~SkinFormView() override;

    bool loadSkin(const QString &path, bool batch) override;
    void openForm(std::unique_ptr<TuForm> form) override;
    QString filePath() const override;
    QList<QAction *> toolBarActions() const override;
    bool queryClose() override;
    void leaving() override;
    // The default skin the program carries: untitled ("[皮肤]-默认皮肤"), 保存 asks for a path.
    void setTemplate(bool on) override;
    // Opens a recovered design as unsaved changes to the skin at `savePath` (empty: untitled).
    bool restoreRecovered(const QString &recoveryPath, const QString &savePath) override;

    TuForm *form() const;
    SkinDocument &document() const { return *m_doc; }
    FormDesigner &designer() const { return *m_designer; }
    PropertyGrid &inspector() const { return *m_inspector; }
    ComponentPicker &picker() const { return *m_picker; }
    DesignEditors &editors() const { return *m_editors; }
    ComponentPalette &palette() const { return *m_palette; }
    LayersPanel &layers() const { return *m_layers; }
    ProblemsPanel &problems() const { return *m_problems; }
    // The status bar's count of the 问题 pane.
    QLabel *problemCount() const { return m_problemCount; }
    DesignSurface &surface() const { return *m_surface; }
    InteractiveBuild &build() const { return *m_build; }
    QProgressBar *progressBar() const { return m_progress; }
    // The command with this text ("新建", "生成登陆器", "相同宽度" ...), for tests and the shell.
    QAction *command(const QString &text) const;

    // Writes the recovery file now when the skin has unsaved changes (the timer does it every minute).
    void autosave() override;

    // Saves to the document's path, or asks for one; false when nothing was written.
    bool save();
    bool saveAs();
    // 新建 and 打开: both ask about unsaved changes first.
    void newSkin();
    void open();
    void editEmbeddedFiles();
    void buildLauncher();
    // "批量生成…": one launcher per row of a channel table.
    void buildLaunchers();

private:
    void setupPanes();
    void setupEditors();
    void setupCommands();
    QList<QAction *> viewCommands();
    void followDocumentAndBuild();
    void preview();
    void closeDocument();
    void startDesign();
    void loadMarks();
    void storeMarks();
    void updateTitle();
    void updateCommands();
    void forgetRecovery();
    QWidget *createStatusBar();

    Component m_previewOwner; // owns the preview windows, which go with the document
    std::unique_ptr<SkinDocument> m_doc;
    std::unique_ptr<FormDesigner> m_designer;
    DesignSurface *m_surface;
    bool m_template = false;
    PropertyGrid *m_inspector;
    ComponentPicker *m_picker;
    DesignEditors *m_editors;
    ComponentPalette *m_palette;
    LayersPanel *m_layers;
    ProblemsPanel *m_problems;
    QLabel *m_problemCount;
    DesignCanvas *m_canvas = nullptr;
    InteractiveBuild *m_build;
    QProgressBar *m_progress;
    QPushButton *m_cancelBuild;
    QLabel *m_buildInfo;
    bool m_embedding = false; // the bar counts the embedded files' bytes
    QList<QAction *> m_toolBar;
    QList<QAction *> m_alignActions;
    QAction *m_saveAction, *m_rulerAction, *m_buildAction, *m_batchAction, *m_embedAction, *m_previewAction;
    QComboBox *m_zoomBox;
    QTimer m_autosave;
    QString m_recoveryId;
};

} // namespace vorn
