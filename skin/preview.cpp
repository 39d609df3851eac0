#include "skin/preview.h"

#include "framework/componentstream.h"
#include "skin/launcherform.h"
#include "skin/peers/formpeer.h"

#include <QPointer>
#include <QShortcut>
#include <QTimer>
#include <QUuid>
#include <QWidget>

namespace vorn {

QString previewFormName()
{
    return u'_' + QUuid::createUuid().toString(QUuid::WithoutBraces).replace(u'-', u'_').toUpper();
}

TuForm *showPreview(TuForm &designed, Component *owner)
{
    QWidget *designedWidget = designed.peer() ? designed.peer()->widget() : nullptr;
    const bool wasVisible = designedWidget && designedWidget->isVisible();
    if (designedWidget)
        designedWidget->hide();
    const QByteArray stream = writeComponentStream(designed);
    if (designedWidget && wasVisible)
        designedWidget->show();

    auto form = newLauncherForm(owner);
    readComponentStream(stream, *form);
    form->setName(previewFormName());
    form->setPosition(CustomForm::poDesktopCenter);
    TuForm *preview = form.release();
    // Closing the window ends the preview; the model goes once the closing event has finished.
    preview->onClosed = [preview] { QTimer::singleShot(0, [preview] { delete preview; }); };
    QWidget *w = preview->widget();
    w->setAttribute(Qt::WA_DeleteOnClose, false);
    // Esc ends the preview, as the window of a dialog would; the launcher itself has no such key.
    auto *esc = new QShortcut(QKeySequence(Qt::Key_Escape), w);
    QObject::connect(esc, &QShortcut::activated, w, &QWidget::close);
    static_cast<FormPeer *>(preview->peer())->placeOnScreen();
    w->show();
    return preview;
}

} // namespace vorn
