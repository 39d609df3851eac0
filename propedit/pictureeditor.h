#pragma once
// The picture editor: a modal dialog that works on a copy of a picture (image file bytes) with load, save
// and clear; OK hands the copy back, Cancel drops it. A file that does not decode as a picture is refused
// with a message and the copy stays as it was.
#include <QByteArray>
#include <QDialog>
#include <QRect>

class QPushButton;

namespace vorn {

class PictureView;

class PictureEditorDialog : public QDialog {
    Q_OBJECT
public:
    explicit PictureEditorDialog(QWidget *parent = nullptr);

    void setPicture(const QByteArray &fileBytes);
    QByteArray picture() const { return m_bytes; }
    // Runs the dialog (through the editor services); true when the operator confirmed.
    bool execute();

    // Loads a file into the copy; false (reported, copy unchanged) when it is no picture.
    bool load(const QString &path);
    bool save(const QString &path);
    void clear();

    QPushButton *loadButton() const { return m_load; }
    QPushButton *saveButton() const { return m_save; }
    QPushButton *clearButton() const { return m_clear; }
    PictureView *view() const { return m_view; }

    // Where a picture of `picture` size is drawn in a view of `view` size: centred when it fits, else
    // scaled by the smaller of the two ratios from the top-left corner, so that it never overflows.
    static QRect placement(QSize picture, QSize view);
    static QString fileFilter();

private:
    void updateButtons();
    QByteArray m_bytes;
    PictureView *m_view;
    QPushButton *m_load, *m_save, *m_clear;
};

} // namespace vorn
