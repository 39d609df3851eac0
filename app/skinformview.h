#pragma once
// A skin document that shows its launcher form as the launcher will look, without editing it: the form
// sits in design state on a white surface and takes no input. It stands where the skin editor will stand.
#include "app/documenthost.h"
#include "framework/component.h"
#include "framework/form.h"

#include <memory>

class QAction;
class QScrollArea;

namespace vorn {

class TuForm;

class SkinFormView : public SkinDocument {
    Q_OBJECT
public:
    explicit SkinFormView(QWidget *parent = nullptr);
    ~SkinFormView() override;

    bool loadSkin(const QString &path, bool batch) override;
    QString filePath() const override { return m_path; }
    QList<QAction *> toolBarActions() const override;

    // The form shown; null while the document is empty.
    TuForm *form() const { return m_form.get(); }

private:
    // Takes every input event of the shown form, so that its controls stay as they are.
    class InputSink : public DesignerHook {
    public:
        bool isDesignEvent(Control *, QEvent *) override { return true; }
    };

    void open();
    void preview();
    void closeDocument();
    void showForm(std::unique_ptr<TuForm> form);

    InputSink m_sink;
    Component m_previewOwner; // owns the preview windows, which go with the document
    std::unique_ptr<TuForm> m_form;
    QString m_path;
    QScrollArea *m_scroll;
    QAction *m_openAction, *m_previewAction, *m_closeAction, *m_separator;
};

} // namespace vorn
