#pragma once
// The picture dialog of the inspector: shows the image file a button state (or an image) holds, loads
// another (JPEG, GIF, BMP, PNG), saves it as a file, or clears it; it works on a copy of the bytes, which
// the caller takes only when the operator confirms.
#include <QDialog>
#include <functional>

class QLabel;
class QPushButton;

namespace vorn {

class ButtonPictureDialog : public QDialog {
    Q_OBJECT
public:
    static constexpr qsizetype kMaxFileSize = qsizetype(16) << 20;

    // Asks for a file to open (save = false) or to write (save = true); the program's file choosers.
    using FileChooser = std::function<QString(QWidget *parent, bool save, const QString &filter)>;
    using Reporter = std::function<void(const QString &)>;

    ButtonPictureDialog(const QString &title, const QByteArray &bytes, FileChooser chooser, Reporter report,
                        QWidget *parent = nullptr);
    QByteArray bytes() const { return m_bytes; }

    // Takes an image file; false with `error` set for a file that is too big or no picture.
    bool loadFile(const QString &path, QString *error);
    void clear();

private:
    void load();
    void save();
    void updateView();

    QByteArray m_bytes;
    FileChooser m_choose;
    Reporter m_report;
    QLabel *m_view;
    QPushButton *m_clear, *m_save;
};

} // namespace vorn
