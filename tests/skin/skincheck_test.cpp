// The skin check: a table of small forms, each with one fault, and the rule ids it must give; the
// default skin the program carries must pass without errors.
#include "framework/picturebudget.h"
#include "framework/propertyaccess.h"
#include "qtprint.h"
#include "skin/defaultskin.h"
#include "skin/launcherclasses.h"
#include "skin/launchercontrols.h"
#include "skin/launcherform.h"
#include "skin/skincheck.h"

#include <QBuffer>
#include <QGuiApplication>
#include <QImage>
#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>

using namespace vorn;

namespace {

// Draws a solid image of the given size and encodes it as PNG in memory; the picture checks go by
// these pixel sizes.
QByteArray png(int w, int h)
{
    QImage image(w, h, QImage::Format_ARGB32);
    image.fill(Qt::red);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// Creates a control owned by the form, parents it to the given container or else the form, and
// sets its bounds from the rectangle.
template <class T> T *place(TuForm &form, const QString &name, QRect r, WinControl *parent = nullptr)
{
    auto *c = new T(&form);
    c->setName(name);
    c->setParent(parent ? parent : &form);
    c->setBounds(r.x(), r.y(), r.width(), r.height());
    return c;
}

// A form with nothing to complain about: a start button with its pictures and a server list.
std::unique_ptr<TuForm> soundForm()
{
    registerLauncherClasses();
    auto form = newLauncherForm();
    // 400 by 300, so a control moved to left 300 with width 200 reaches past the form's right
    // edge.
    form->setBounds(0, 0, 400, 300);
    auto *start = place<TuStartBtton>(*form, QStringLiteral("Start"), {10, 10, 80, 30});
    start->picture()->setData(png(80, 30));
    start->pictureHot()->setData(png(80, 30));
    place<TuTreeView>(*form, QStringLiteral("Servers"), {10, 50, 200, 200});
    return form;
}

// Each problem becomes rule/component/severity so cases compare whole lists in order; an empty
// component gives two slashes, as in name//error.
std::vector<QString> rules(const std::vector<SkinProblem> &problems)
{
    std::vector<QString> ids;
    for (const SkinProblem &p : problems)
        ids.push_back(p.rule + QLatin1Char('/') + p.component + QLatin1Char('/') + severityName(p.severity));
    return ids;
}

} // namespace

TEST(SkinCheck, EachFaultGivesItsRule)
{
    QTemporaryDir dir;
    struct Case {
        const char *what;
        std::function<void(TuForm &)> spoil;
        std::vector<QString> expected;
    };
    // Looks a control up by name; the cases that use it name controls the sound form always has.
    const auto control = [](TuForm &f, const char *name) { return dynamic_cast<Control *>(f.findComponent(name)); };
    // Each case starts from a new sound form and spoils one thing; the sound case gives no
    // problems, so each listed rule comes from its own fault.
    const Case cases[] = {
        {"sound", [](TuForm &) {}, {}},
        {"no start button",
         [&](TuForm &f) { delete f.findComponent(QStringLiteral("Start")); },
         {"no-start-button/LoginForm/warning"}},
        {"no server list",
         [&](TuForm &f) { delete f.findComponent(QStringLiteral("Servers")); },
         {"no-server-list/LoginForm/warning"}},
        {"a drop-down is a server list",
         [&](TuForm &f) {
             delete f.findComponent(QStringLiteral("Servers"));
             place<TuServerCombobox>(f, QStringLiteral("Box"), {10, 50, 100, 20});
         },
         {}},
        {"partly outside", [&](TuForm &f) { control(f, "Servers")->setLeft(300); }, {"outside-parent/Servers/warning"}},
        {"wholly outside, in a container",
         [&](TuForm &f) {
             auto *pane = place<TuWebBrowser>(f, QStringLiteral("Pane"), {220, 10, 100, 100});
             place<TuLable>(f, QStringLiteral("Far"), {150, 150, 20, 20}, pane);
         },
         {"outside-parent/Far/warning"}},
        {"a button under another",
         [&](TuForm &f) {
             // Close covers part of Start (lefts 60 to 90 against 10 to 90, overlapping rows too)
             // and has its picture, so only the overlap is reported.
             auto *close = place<TuCloseButton>(f, QStringLiteral("Close"), {60, 20, 30, 30});
             close->picture()->setData(png(30, 30));
         },
         {"overlap/Start/warning"}},
        {"a label over a button is no overlap",
         [&](TuForm &f) {
             place<TuLable>(f, QStringLiteral("Text"), {20, 15, 40, 20});
         },
         {}},
        {"no normal picture",
         [&](TuForm &f) {
             place<TuMinimizeButton>(f, QStringLiteral("Min"), {300, 10, 20, 20});
         },
         {"no-picture/Min/warning"}},
        {"normal picture not the button's size",
         [&](TuForm &f) {
             auto *b = dynamic_cast<TuStartBtton *>(f.findComponent(QStringLiteral("Start")));
             b->picture()->setData(png(81, 30));
         },
         {"picture-size/Start/warning", "picture-size/Start/warning"}},
        {"state pictures of different sizes",
         [&](TuForm &f) {
             auto *b = dynamic_cast<TuStartBtton *>(f.findComponent(QStringLiteral("Start")));
             b->pictureDown()->setData(png(70, 30));
         },
         {"picture-size/Start/warning"}},
        {"unknown font",
         [&](TuForm &f) {
             auto *l = place<TuLable>(f, QStringLiteral("Text"), {220, 10, 40, 20});
             l->setParentFont(false);
             l->font()->setName(QStringLiteral("Nowhere Sans"));
         },
         {"font/Text/warning"}},
        {"a known Windows font",
         [&](TuForm &f) {
             auto *l = place<TuLable>(f, QStringLiteral("Text"), {220, 10, 40, 20});
             l->setParentFont(false);
             l->font()->setName(QStringLiteral("宋体"));
         },
         {}},
        {"two controls with one tab order",
         [&](TuForm &f) {
             writeProperty(*f.findComponent(QStringLiteral("Servers")), QStringLiteral("TabOrder"), 3);
             writeProperty(*place<TuWebBrowser>(f, QStringLiteral("Web"), {220, 40, 80, 20}),
                           QStringLiteral("TabOrder"), 3);
         },
         {"tab-order/Web/warning"}},
        {"hidden", [&](TuForm &f) { control(f, "Servers")->setVisible(false); }, {"hidden/Servers/warning"}},
        {"embedded file missing",
         [&](TuForm &f) {
             f.embeddedFiles()->add()->setFileName(dir.filePath(QStringLiteral("gone.rar")));
             // One file is missing and one is created empty by opening it for writing, so only the
             // missing one gives the single error.
             auto *present = f.embeddedFiles()->add();
             present->setFileName(dir.filePath(QStringLiteral("here.rar")));
             QFile file(present->fileName());
             ASSERT_TRUE(file.open(QIODevice::WriteOnly));
         },
         {"embedded-file/LoginForm/error"}},
        {"no name", [&](TuForm &f) { control(f, "Servers")->setName(QString()); }, {"name//error"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        auto form = soundForm();
        c.spoil(*form);
        EXPECT_EQ(rules(checkSkin(*form, PictureBudget())), c.expected);
    }
}

TEST(SkinCheck, PicturesOverTheBudget)
{
    auto form = soundForm();
    // 80×30×4 bytes each: the two pictures of the start button take 19,200 bytes decoded.
    EXPECT_TRUE(checkSkin(*form, PictureBudget(19200)).empty());
    // The exact total passes, one byte less gives a warning, and far less gives an error for each
    // of the two pictures.
    EXPECT_EQ(rules(checkSkin(*form, PictureBudget(19199))), std::vector<QString>{"picture-budget/Start/warning"});
    EXPECT_EQ(rules(checkSkin(*form, PictureBudget(9000))),
              (std::vector<QString>{"picture-budget/Start/error", "picture-budget/Start/error"}));
}

TEST(SkinCheck, TheDefaultSkinHasNoErrors)
{
    registerLauncherClasses();
    const auto form = defaultSkinForm();
    const auto problems = checkSkin(*form, PictureBudget());
    // Any problem, warning or error, adds a failure with its message, so the default skin must in
    // fact raise none.
    for (const SkinProblem &p : problems)
        ADD_FAILURE() << qPrintable(p.rule + QLatin1Char(' ') + p.component + QLatin1Char(' ') + p.message);
    EXPECT_EQ(errorCount(problems), 0);
}

// Captions are measured only with a font database, as the label draws them: with the look-alike of the
// label's font, one line per line break.
TEST(SkinCheck, ACaptionThatDoesNotFitItsLabel)
{
    // Static so argc and argv outlive the application object, as QGuiApplication requires of its
    // arguments.
    static int argc = 1;
    static char name[] = "test_skincheck";
    static char *argv[] = {name, nullptr};
    // The font database the caption check needs exists only while this application lives.
    QGuiApplication app(argc, argv);
    struct Case {
        const char *what;
        QString caption;
        QSize size;
        bool fits;
    };
    const QString words = QStringLiteral("一个很长的标题 that goes on and on and on");
    const Case cases[] = {
        {"short", QStringLiteral("OK"), {65, 17}, true},
        {"too wide", words, {65, 17}, false},
        {"wide enough", words, {900, 17}, true},
        {"too low for its font", QStringLiteral("OK"), {65, 4}, false},
        {"a line break makes two lines", QStringLiteral("OK\nOK"), {65, 17}, false},
        {"two lines with room for them", QStringLiteral("OK\nOK"), {65, 60}, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        auto form = soundForm();
        // The form is widened so only the label's own size decides whether the caption fits.
        form->setBounds(0, 0, 1200, 800);
        // Placed at left 220, clear of Start and Servers, so no overlap warning mixes into the
        // expected list.
        auto *label = place<TuLable>(*form, QStringLiteral("Text"), {220, 10, c.size.width(), c.size.height()});
        label->setCaption(c.caption);
        const auto problems = rules(checkSkin(*form, PictureBudget()));
        EXPECT_EQ(problems, c.fits ? std::vector<QString>{} : std::vector<QString>{"caption/Text/warning"});
    }
    // The default skin's labels all fit.
    const auto form = defaultSkinForm();
    for (const SkinProblem &p : checkSkin(*form, PictureBudget()))
        ADD_FAILURE() << qPrintable(p.rule + QLatin1Char(' ') + p.component + QLatin1Char(' ') + p.message);
}
