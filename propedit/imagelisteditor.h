#pragma once
// The image list editor: a modal window working on a copy of an image list. Pictures are added whole or
// cut into tiles of the list's size, replaced (the new pictures are loaded before the old images go),
// deleted, reordered by dragging, adjusted (placement, fill and transparent colour) and exported as one
// bitmap; "应用" and "确定" write the copy back to the list as one undo step.
#include "propedit/imagelistwork.h"

#include <QDialog>
#include <functional>

class QAbstractButton;
class QButtonGroup;
class QComboBox;
class QLabel;
class QListWidget;
class QPushButton;

namespace vorn {

class CustomImageList;
class FormDesigner;

class ImageListEditor : public QDialog {
    Q_OBJECT
public:
    using Apply = std::function<void(const std::vector<QImage> &)>;
    ImageListEditor(const CustomImageList &list, Apply apply, QWidget *parent = nullptr);

    // Opens the editor on `list` and writes through the designer's document; false when the list is too
    // large (reported) or the window was cancelled.
    static bool edit(CustomImageList &list, FormDesigner *designer, QWidget *parent);

    ImageListWork &work() { return m_work; }
    QListWidget *list() const { return m_list; }
    QPushButton *applyButton() const { return m_applyButton; }
    std::vector<int> selectedRows() const;
    void selectRows(const std::vector<int> &rows);

    // "增加..." and "替换...": the pictures of `files`, asking whether to cut wide ones. False when a file
    // does not load (reported); for a replace nothing then changes.
    bool addFiles(const QStringList &files, bool replace);
    void deleteSelected();
    void clearAll();
    bool exportTo(const QString &path);
    void apply();
    // Takes the colour of the current image's pixel at `pos` (in the image) as the transparent colour of
    // the selected images, as pressing or dragging the mouse on the current image does.
    void pickTransparent(QPoint pos);
    // Remembers the window's bounds for the next opening, whichever way it closes.
    void done(int result) override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void updateControls(bool modified);
    void chooseColor(QComboBox *box, bool fill);
    QString selectionText() const;

    const CustomImageList &m_component;
    Apply m_apply;
    ImageListWork m_work;
    bool m_updating = false;
    QLabel *m_current;
    QButtonGroup *m_placement;
    QComboBox *m_fill, *m_transparent;
    QListWidget *m_list;
    QPushButton *m_addButton, *m_deleteButton, *m_clearButton, *m_exportButton, *m_replaceButton;
    QPushButton *m_applyButton;
};

// Registers the image list's component editor (one verb, "编辑") with the component editor registry.
void registerImageListEditor();

} // namespace vorn
