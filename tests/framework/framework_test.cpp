// The component framework and the launcher component set: ownership, notifications, reflection,
// inherited fonts, construction defaults and the buttons' own behaviour.
#include "framework/colors.h"
#include "framework/componentstream.h"
#include "framework/error.h"
#include "framework/textform.h"
#include "qtprint.h"
#include "skin/clienthost.h"
#include "skin/launcherclasses.h"
#include "skin/launchercontrols.h"
#include "skin/launcherform.h"
#include "skin/skinfile.h"

#include <gtest/gtest.h>

using namespace vorn;

namespace {
// Creates a T with the form as owner, names it, then makes the form its parent, so it appears both
// among the form's components and among its controls. setName throws Error on a bad or taken name.
template <class T> T *place(TuForm &form, const char *name)
{
    auto *c = new T(&form);
    c->setName(QString::fromLatin1(name));
    c->setParent(&form);
    return c;
}

// Collects the class's property names in the order ClassInfo::properties yields them, so the
// reflection test can compare that order with the declaration order.
QStringList propertyNames(const ClassInfo &ci)
{
    QStringList out;
    for (const PropInfo *p : ci.properties())
        out << p->name;
    return out;
}
} // namespace

TEST(Framework, OwnerFreesWhatItOwnsAndDestroyedComponentsLeaveEveryList)
{
    auto form = newLauncherForm();
    auto *a = place<TuStartBtton>(*form, "A");
    auto *b = place<TuLable>(*form, "B");
    // Each placed component is counted once as owned and once as a child control.
    EXPECT_EQ(form->componentCount(), 2);
    EXPECT_EQ(form->controlCount(), 2);
    // Deleting an owned component directly must take it out of both the owner's list and the
    // parent's control list, which leaves only B in each.
    delete a;
    EXPECT_EQ(form->componentCount(), 1);
    ASSERT_EQ(form->controlCount(), 1);
    EXPECT_EQ(form->controls()[0], b);
    EXPECT_EQ(form->findComponent(QStringLiteral("b")), b); // names compare without case
    form.reset();                                           // frees B; sanitizers catch double frees
}

TEST(Framework, NamesMustBeIdentifiersAndUniquePerOwner)
{
    auto form = newLauncherForm();
    auto *a = place<TuStartBtton>(*form, "A");
    // Created with the form as owner but not yet named, so every setName below is checked against
    // A.
    auto *b = new TuStartBtton(form.get());
    // Differs from A only in case, which still counts as taken.
    EXPECT_THROW(b->setName(QStringLiteral("a")), Error);
    // A leading digit is rejected, and so is the non-ASCII letter on the next line.
    EXPECT_THROW(b->setName(QStringLiteral("1x")), Error);
    EXPECT_THROW(b->setName(QStringLiteral("有")), Error);
    // Digits and underscores after the first character are accepted.
    b->setName(QStringLiteral("A_2"));
    EXPECT_EQ(b->name(), QStringLiteral("A_2"));
    // The class name loses its leading T and gets a number appended: TuStartBtton gives
    // uStartBtton1.
    EXPECT_EQ(form->uniqueName(QStringLiteral("TuStartBtton")), QStringLiteral("uStartBtton1"));
    (void)a;
}

TEST(Framework, ReferencesAreForgottenWhenTheTargetGoes)
{
    auto form = newLauncherForm();
    auto *a = place<TuStartBtton>(*form, "A");
    auto *hint = place<TuLable>(*form, "H");
    // The label is stored as an object reference through the generic property setter.
    a->setProperty(QStringLiteral("CustomHint"), Value(static_cast<Persistent *>(hint)));
    EXPECT_EQ(a->property(QStringLiteral("CustomHint")).toObject(), hint);
    // Deleting the referenced label must clear the button's reference, so the next read gives
    // nullptr.
    delete hint;
    EXPECT_EQ(a->property(QStringLiteral("CustomHint")).toObject(), nullptr);
    // The nil reference is written as such.
    EXPECT_TRUE(streamToText(writeComponentStream(*form)).contains(QStringLiteral("CustomHint = nil")));
}

namespace {
// A component that records what it is told.
struct Listener : Component {
    using Component::Component;
    // Each notification received, in arrival order, as the pair of component and operation.
    std::vector<std::pair<Component *, Operation>> heard;
    void notification(Component *component, Operation op) override
    {
        heard.emplace_back(component, op);
        // Passes the call on to the base, so the default handling still runs after recording.
        Component::notification(component, op);
    }
};
} // namespace

// A removal is told to the owner and to the components that asked for a free notification of the one that
// goes, never to every sibling (which made tearing down a big form quadratic); the owned list keeps each
// component's index through inserts, moves and removals.
TEST(Framework, RemovalIsToldOnlyToTheOwnerAndToThoseThatAsked)
{
    Listener owner, elsewhere;
    auto *target = new Listener(&owner);
    auto *referrer = new Listener(&owner);
    auto *bystander = new Listener(&owner);
    auto *farReferrer = new Listener(&elsewhere);
    target->freeNotification(referrer);
    target->freeNotification(farReferrer);
    target->freeNotification(referrer); // asking twice is asking once

    owner.removeComponent(target); // leaves its owner, still alive
    using Heard = std::vector<std::pair<Component *, Operation>>;
    EXPECT_EQ(referrer->heard, (Heard{{target, Operation::Remove}}));
    EXPECT_TRUE(bystander->heard.empty());
    EXPECT_TRUE(farReferrer->heard.empty()); // it refers across owners: only the end of the target counts
    EXPECT_EQ(owner.heard.back(), (std::pair<Component *, Operation>{target, Operation::Remove}));
    // Removal resets the target's index to -1. Referrer moves to index 0 and bystander moves from
    // 2 to 1.
    EXPECT_EQ(target->componentIndex(), -1);
    EXPECT_EQ(bystander->componentIndex(), 1);

    // Reinserting at the front shifts the others back one place.
    owner.insertComponentAt(target, 0);
    EXPECT_EQ(owner.components(), (std::vector<Component *>{target, referrer, bystander}));
    // Gives bystander, target, referrer before the following move.
    owner.moveComponent(bystander, 0);
    owner.moveComponent(target, 5); // clamped to the end
    EXPECT_EQ(owner.components(), (std::vector<Component *>{bystander, referrer, target}));
    // Each component's stored index must equal its position after the insert and the moves.
    for (int i = 0; i < owner.componentCount(); ++i)
        EXPECT_EQ(owner.components()[std::size_t(i)]->componentIndex(), i);

    referrer->heard.clear();
    farReferrer->heard.clear();
    const Heard itsEnd{{target, Operation::Remove}}; // made while the target still exists
    delete target;                                   // its end is told to both that asked, once each
    EXPECT_EQ(referrer->heard, itsEnd);
    EXPECT_EQ(farReferrer->heard, itsEnd);
    EXPECT_EQ(owner.components(), (std::vector<Component *>{bystander, referrer}));
    // The target was last, so deleting it leaves referrer at index 1.
    EXPECT_EQ(referrer->componentIndex(), 1);
    delete referrer; // nothing refers to it; the lists it was in forgot the target (sanitizers watch)
    EXPECT_TRUE(bystander->heard.empty());
}

TEST(Framework, ReflectionKeepsDeclarationOrderAndTypeIdentity)
{
    // Properties shared by the launcher controls, which must come first and in this order in each
    // class's list.
    const QStringList common = {"Name",        "Tag",         "AlignWithMargins", "Left",       "Top",
                                "Width",       "Height",      "Cursor",           "Hint",       "HelpType",
                                "HelpKeyword", "HelpContext", "Margins",          "CustomHint", "ParentCustomHint"};
    const QStringList url = propertyNames(TuURLButton::staticClassInfo());
    EXPECT_EQ(url.mid(0, common.size()), common);
    // TuURLButton's own properties follow the shared ones, in declaration order.
    EXPECT_EQ(url.mid(common.size()),
              QStringList({"Picture", "PictureHot", "PictureDown", "PictureDisabled", "URL", "URLKind"}));
    const PropInfo *color = TuTreeView::staticClassInfo().findProperty(QStringLiteral("color"));
    ASSERT_TRUE(color);
    EXPECT_EQ(color->type, types::TColor());
    // TColor and Integer are distinct type descriptors, so a colour property is told apart from a
    // plain integer.
    EXPECT_NE(types::TColor(), types::Integer());
    EXPECT_EQ(color->defaultValue, Value(clr::Window));
    // Registration runs before the registry is consulted. Each palette class must then resolve by
    // name to the same ClassInfo and have a factory.
    registerLauncherClasses();
    for (const PaletteEntry &e : launcherPalette()) {
        EXPECT_EQ(ClassRegistry::instance().find(e.cls->name), e.cls);
        EXPECT_TRUE(e.cls->create) << e.cls->name.toStdString();
    }
    EXPECT_EQ(launcherPalette().size(), 21u);
}

TEST(Framework, ControlsTakeTheirParentsFontUntilGivenTheirOwn)
{
    auto form = newLauncherForm();
    auto *l = place<TuLable>(*form, "L");
    // A height set on the form reaches the label, which still follows its parent's font.
    form->font()->setHeight(-20);
    EXPECT_EQ(l->font()->height(), -20);
    EXPECT_TRUE(l->parentFont());
    // Setting the label's font name gives it a font of its own.
    l->font()->setName(QStringLiteral("黑体"));
    EXPECT_FALSE(l->parentFont());
    // The form's later height change no longer reaches the label, which keeps -20.
    form->font()->setHeight(-30);
    EXPECT_EQ(l->font()->height(), -20);
    const QString text = streamToText(writeComponentStream(*form));
    // The label's own font name is streamed as a dotted Font.Name property, indented four spaces
    // inside the label's object.
    EXPECT_TRUE(text.contains(QStringLiteral("    Font.Name = '黑体'")));
}

TEST(Framework, ConstructionDefaults)
{
    auto form = newLauncherForm();
    // A new launcher form is named LoginForm, has no border and has no embedded files.
    EXPECT_EQ(form->name(), QStringLiteral("LoginForm"));
    EXPECT_EQ(form->borderStyle(), CustomForm::bsNone);
    EXPECT_EQ(form->embeddedFiles()->count(), 0);
    auto *lab = place<TuInfLable>(*form, "I");
    EXPECT_FALSE(lab->autoSize());
    EXPECT_TRUE(lab->transparent());
    EXPECT_FALSE(place<TuIDEdit>(*form, "E")->autoSize());
    EXPECT_EQ(place<TuPWEdit>(*form, "P")->passwordChar(), QChar(u'*'));
    // The password edit masks with an asterisk, while the ID edit's password character is null.
    EXPECT_TRUE(place<TuIDEdit>(*form, "E2")->passwordChar().isNull());
    auto *tree = place<TuTreeView>(*form, "T");
    EXPECT_TRUE(tree->readOnly());
    EXPECT_FALSE(tree->hideSelection());
    EXPECT_FALSE(tree->showRoot());
    EXPECT_EQ(tree->bevelInner(), 0);
    EXPECT_EQ(tree->bevelOuter(), 0);
    EXPECT_EQ(tree->borderStyle(), 0);
    EXPECT_EQ(place<TuServerCombobox>(*form, "S")->style(), 4);
    auto *res = place<TuResolutionCombobox>(*form, "R");
    EXPECT_EQ(res->style(), 4);
    EXPECT_TRUE(res->buttonPicture()->isEmpty());
    // The resolution box starts with eight drop-down rows and no selected item (-1).
    EXPECT_EQ(res->dropDownCount(), 8);
    EXPECT_EQ(res->itemIndex(), -1);
}

TEST(Framework, ProgressBarColorsAreNotSaved)
{
    auto form = newLauncherForm();
    auto *bar = place<TuCurProgressBar>(*form, "Bar");
    // The light colour is set through the generic property setter and reads back at once.
    bar->colors()->setProperty(QStringLiteral("Light"), 0x0000FF);
    EXPECT_EQ(bar->colors()->light(), 0x0000FF);
    // The form is written to skin bytes and loaded again. The reloaded bar's light colour is not
    // 0x0000FF, because that value was not written.
    auto back = loadSkin(skinBytes(*form));
    auto *again = dynamic_cast<TuCurProgressBar *>(back->findComponent(QStringLiteral("Bar")));
    ASSERT_TRUE(again);
    EXPECT_NE(again->colors()->light(), 0x0000FF);
}

namespace {
// A client host that records each call by name, in order, so tests can check which buttons reached
// the host.
struct RecordingHost : IuClientHost {
    QStringList calls;
    // Filled with the watched control's enabled state while StartGame runs.
    bool startEnabledDuringCall = true;
    Control *watched = nullptr;
    bool fail = false;
    void StartGame() override
    {
        calls << "StartGame";
        startEnabledDuringCall = watched->enabled();
        // Throws only after recording the call, so a failing start still appears in calls.
        if (fail)
            throw Error(QStringLiteral("no client"));
    }
    void CloseLauncher() override { calls << "CloseLauncher"; }
    void RegisterAccount() override { calls << "RegisterAccount"; }
    void ChangePassword() override { calls << "ChangePassword"; }
    void GetBackPassword() override { calls << "GetBackPassword"; }
    void OpenUrl(const QString &url) override { calls << "OpenUrl " + url; }
    void GameSettings() override { calls << "GameSettings"; }
    void RepairGame() override { calls << "RepairGame"; }
    void SelectResolution() override { calls << "SelectResolution"; }
};
} // namespace

TEST(LauncherButtons, WithoutHostOnlyCloseAndMinimiseAct)
{
    // Clears the global host, so buttons that need a host have nothing to call.
    setClientHost(nullptr);
    auto form = newLauncherForm();
    int closes = 0, minimises = 0;
    form->onCloseRequest = [&] { ++closes; };
    // The minimise handler is process-wide, so it is cleared at the end of the test.
    setMinimizeApplicationHandler([&] { ++minimises; });
    auto *start = place<TuStartBtton>(*form, "S");
    // With no host, the start click does nothing and leaves the button enabled.
    start->click();
    EXPECT_TRUE(start->enabled());
    place<TuCloseButton>(*form, "C")->click();
    place<TuMinimizeButton>(*form, "M")->click();
    // Repair without a host must not touch the close or minimise counters.
    place<TuRepairButton>(*form, "R")->click();
    EXPECT_EQ(closes, 1);
    EXPECT_EQ(minimises, 1);
    setMinimizeApplicationHandler(nullptr);
}

TEST(LauncherButtons, HostCallsAndTheStartButtonComesBackAfterAFailure)
{
    // The host is installed globally, so it is removed at the end for later tests.
    auto host = std::make_shared<RecordingHost>();
    setClientHost(host);
    auto form = newLauncherForm();
    int closes = 0;
    form->onCloseRequest = [&] { ++closes; };
    auto *start = place<TuStartBtton>(*form, "S");
    host->watched = start;
    start->click();
    // The start button is disabled while StartGame runs and enabled again once the call returns.
    EXPECT_FALSE(host->startEnabledDuringCall);
    EXPECT_TRUE(start->enabled());
    host->fail = true;
    // A throwing host lets the Error reach the caller, yet the button is still enabled again.
    EXPECT_THROW(start->click(), Error);
    EXPECT_TRUE(start->enabled());
    auto *url = place<TuURLButton>(*form, "U");
    url->setProperty(QStringLiteral("URL"), QStringLiteral("https://example.org/pay"));
    // The URL button passes its URL property to OpenUrl.
    url->click();
    place<TuCloseButton>(*form, "C")->click();
    place<TuRegisterButton>(*form, "R1")->click();
    place<TuChangePassButton>(*form, "R2")->click();
    place<TuGetBackPassButton>(*form, "R3")->click();
    place<TuConfigButton>(*form, "R4")->click();
    place<TuRepairButton>(*form, "R5")->click();
    place<TuResolutionButton>(*form, "R6")->click();
    EXPECT_EQ(host->calls, QStringList({"StartGame", "StartGame", "OpenUrl https://example.org/pay", "CloseLauncher",
                                        "RegisterAccount", "ChangePassword", "GetBackPassword", "GameSettings",
                                        "RepairGame", "SelectResolution"}));
    // With a host installed, the close button calls CloseLauncher and not the form's close
    // request.
    EXPECT_EQ(closes, 0);
    setClientHost(nullptr);
}

TEST(Framework, AssignCopiesPublishedStateIncludingPictures)
{
    auto form = newLauncherForm();
    auto *a = place<TuURLButton>(*form, "A");
    // Bounds, a published string and picture bytes are set on A, so that assign is checked for
    // each kind.
    a->setBounds(1, 2, 3, 4);
    a->setProperty(QStringLiteral("URL"), QStringLiteral("u"));
    a->pictureHot()->setData("GIF89a");
    auto *b = place<TuURLButton>(*form, "B");
    b->assign(*a);
    EXPECT_EQ(b->boundsRect(), a->boundsRect());
    EXPECT_EQ(b->url(), QStringLiteral("u"));
    EXPECT_EQ(b->pictureHot()->data(), QByteArray("GIF89a"));
    EXPECT_EQ(b->name(), QStringLiteral("B")); // the name is not a stored property
}
