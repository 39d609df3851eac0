#pragma once
// The about window: the product banner and the version of the program.
#include "vornversion.h"

#include <QDialog>

namespace vorn {

class AboutDialog : public QDialog {
    Q_OBJECT
public:
    explicit AboutDialog(QWidget *parent = nullptr);

    static QString version() { return QStringLiteral(VORN_VERSION); }
};

// The banner at the top of the about window, drawn rather than carried as a picture.
QPixmap productBanner(QSize size);

} // namespace vorn
