#pragma once
// A skin document in its tab: the launcher form on a white canvas, designed with the form designer, with
// undo and redo, saving and opening. It stands where the full skin editor window will stand.
#include "app/documenthost.h"
#include "framework/component.h"

#include <memory>

class QAction;
class QComboBox;
class QScrollArea;

namespace vorn {

class ComponentPicker;
class DesignEditors;
class DesignCanvas;
class PropertyGrid;
class FormDesigner;
class SkinDocument;
class TuForm;

class SkinFormView : public SkinDocumentWindow {
    Q_OBJECT
public:
    explicit SkinFormView(QWidget *parent = nullptr);
    ~SkinFormView() override;

    bool loadSkin(const QString &path, bool batch) override;
    QString filePath() const override;
    QList<QAction *> toolBarActions() const override;
    bool queryClose() override;
    void setTemplate(bool on) override { m_template = on; }

    TuForm *form() const;
    SkinDocument &document() const { return *m_doc; }
    FormDesigner &designer() const { return *m_designer; }
    PropertyGrid &inspector() const { return *m_inspector; }
    ComponentPicker &picker() const { return *m_picker; }
    DesignEditors &editors() const { return *m_editors; }

    // Saves to the document's path, or asks for one; false when nothing was written.
    bool save();
    bool saveAs();

private:
    void open();
    void preview();
    void closeDocument();
    void startDesign();
    void updateTitle();

    Component m_previewOwner; // owns the preview windows, which go with the document
    std::unique_ptr<SkinDocument> m_doc;
    std::unique_ptr<FormDesigner> m_designer;
    QScrollArea *m_scroll;
    bool m_template = false;
    PropertyGrid *m_inspector;
    ComponentPicker *m_picker;
    DesignEditors *m_editors;
    DesignCanvas *m_canvas = nullptr;
    QAction *m_openAction, *m_saveAction, *m_saveAsAction, *m_undoAction, *m_redoAction, *m_previewAction,
        *m_closeAction, *m_separator, *m_snapAction, *m_rulerAction, *m_zoomAction;
    QComboBox *m_zoomBox;
};

} // namespace vorn
