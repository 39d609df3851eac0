// The design-time editors: value texts and refusals under both families' settings, the editor chooser,
// editing several objects (collection items too) as one undo step, the default component editor and the
// properties manager's trees.
#include "designer/formdesigner.h"
#include "designer/skindocument.h"
#include "framework/classbuilder.h"
#include "framework/collection.h"
#include "framework/colors.h"
#include "framework/error.h"
#include "framework/font.h"
#include "framework/propertyaccess.h"
#include "propedit/componenteditors.h"
#include "propedit/designtimeeditors.h"
#include "propedit/packagemanager.h"
#include "propedit/propertiesmanager.h"
#include "propedit/propertygrideditors.h"
#include "propedit/typeeditors.h"
#include "skin/launcherform.h"

#include <QSet>
#include <gtest/gtest.h>

using namespace vorn;

namespace {

// An Integer-kind type with only a name set; the ModalResult texts such as mrClose that the tests
// expect come from the editor chosen for it, not from this type.
const TypeInfo *modalResultType()
{
    // The immediately invoked lambda runs once on first call; the function-local static keeps the
    // returned pointer valid for the rest of the program.
    static const TypeInfo t = [] {
        TypeInfo i;
        i.name = QStringLiteral("TModalResult");
        i.kind = TypeKind::Integer;
        return i;
    }();
    return &t;
}

// Declared ahead because TProbe's class info uses it for Buddy before its definition further down.
const TypeInfo *probeRefType();

// A component with one property of each kind the editors care about.
class TProbe : public Component {
    VORN_CLASS
public:
    using Component::Component;
    // Font is registered with b.object, so it is an owned sub-object: it expands in the properties
    // tree but contributes no events page rows.
    Font *font() const { return m_font.get(); }
    // Raw integer storage for each property; letter starts at 32, which the Letter editor shows as
    // "#32".
    std::int64_t count = 0, letter = 32, styles = 0, align = 0, shortCut = 0, modal = 0, level = 0, shared = 0;
    // Defaults to clr::Red so the Color editor's untouched text is clRed.
    std::int64_t color = clr::Red;
    double ratio = 0;
    QString caption;
    // Not owned; the PropertiesManager test points two probes at each other through it to form a
    // reference loop.
    Component *buddy = nullptr;

private:
    // The probe owns its font; font() hands out the raw pointer only.
    std::unique_ptr<Font> m_font = std::make_unique<Font>();
};

const ClassInfo &TProbe::staticClassInfo()
{
    using P = TProbe;
    // Built once on first call, on top of Component's class info, so inherited properties such as
    // Name and Tag come first.
    static const ClassInfo ci = [] {
        ClassBuilder<P> b("TProbe", &Component::staticClassInfo());
        b.field("Count", types::Cardinal(), &P::count);
        b.field("Letter", types::Char(), &P::letter);
        b.field("Styles", types::TFontStyles(), &P::styles);
        b.field("Align", types::TAlign(), &P::align);
        b.field("ShortCut", types::TShortCut(), &P::shortCut);
        b.field("ModalResult", modalResultType(), &P::modal);
        b.field("Color", types::TColor(), &P::color);
        b.field("Ratio", types::Double(), &P::ratio);
        b.field("Caption", types::TCaption(), &P::caption);
        b.field("Level", types::Integer(), &P::level);
        // Added by hand rather than with field because its type is a class reference. The setter
        // dynamic_casts, so an object that is not a Component stores nullptr.
        PropInfo buddy;
        buddy.name = QStringLiteral("Buddy");
        buddy.type = probeRefType();
        buddy.get = [](const Persistent &o) { return Value(static_cast<const P &>(o).buddy); };
        buddy.set = [](Persistent &o, const Value &v) {
            static_cast<P &>(o).buddy = dynamic_cast<Component *>(v.toObject());
        };
        b.add(buddy);
        b.object("Font", types::makeClassType(&Font::staticClassInfo()), &P::font);
        // Registration order OnEnter, OnClick, OnChange, OnExit; the default component editor
        // still chooses OnChange here, so its choice follows name priority, not position.
        for (const char *event : {"OnEnter", "OnClick", "OnChange", "OnExit"})
            b.event(event, types::TNotifyEvent());
        PropInfo indexed;
        indexed.name = QStringLiteral("Indexed");
        indexed.type = types::Integer();
        // The index specifier makes the chooser leave this property out entirely, as
        // ChooserPicksTheFamilysEditors checks.
        indexed.index = 3;
        indexed.get = [](const Persistent &o) { return Value(static_cast<const P &>(o).shared); };
        indexed.set = [](Persistent &o, const Value &v) { static_cast<P &>(o).shared = v.toInt(); };
        b.add(indexed);
        return b.build();
    }();
    return ci;
}

const TypeInfo *probeRefType()
{
    // A class type of Component, so Buddy may point at any component, the other probe included.
    static const TypeInfo *t = types::makeClassType(&Component::staticClassInfo());
    return t;
}

// Shares "Level" (read-only here) and "Caption" (a plain string here) with the probe, and has two events.
class TOther : public Component {
    VORN_CLASS
public:
    using Component::Component;
    std::int64_t level = 7;
    QString caption;
};

const ClassInfo &TOther::staticClassInfo()
{
    using O = TOther;
    // Level has a getter and a null setter, making it read-only here. Caption is a plain String
    // rather than TCaption, so a selection mixing both classes drops Caption.
    static const ClassInfo ci = ClassBuilder<O>("TOther", &Component::staticClassInfo())
                                    .prop(
                                        "Level", types::Integer(), [](const O &o) { return o.level; }, nullptr)
                                    .field("Caption", types::String(), &O::caption)
                                    .event("OnEnter", types::TNotifyEvent())
                                    .event("OnExit", types::TNotifyEvent())
                                    .build();
    return ci;
}

// A fresh document whose form owns two probes named A and B; every test that needs them builds its
// own.
struct Fixture {
    SkinDocument doc;
    TProbe *a, *b;
    Fixture()
    {
        a = new TProbe(doc.form());
        a->setName(QStringLiteral("A"));
        b = new TProbe(doc.form());
        b->setName(QStringLiteral("B"));
    }
    // The settings of a family with the writes of the design-time family (through the undo stack).
    EditorSettings family(bool designTime, IDesigner *designer = nullptr)
    {
        // Starts from either the inspector or the design-time family, then takes write, writeData
        // and group from document-bound design-time settings. Both families therefore write
        // through the document's undo stack, so each test can count steps the same way whichever
        // family it runs.
        EditorSettings s = designTime ? designTimeSettings() : inspectorSettings();
        const EditorSettings w = designTimeSettings(&doc, designer);
        s.write = w.write;
        s.writeData = w.writeData;
        s.group = w.group;
        return s;
    }
    std::unique_ptr<PropertyEditor> editor(const EditorSettings &s, std::vector<Persistent *> targets,
                                           const QString &name)
    {
        // Builds every editor for the targets and keeps the first one whose property name matches;
        // the others are dropped, and nullptr means the property is not listed.
        for (auto &e : componentProperties(targets, KindFilter::All, s))
            if (e->prop().name == name)
                return std::move(e);
        return nullptr;
    }
};

} // namespace

TEST(DesignTimeEditors, ValueTextsAndRefusalsUnderBothFamilies)
{
    // setup runs on probe A before its editor is made; text is what gets typed in.
    struct Case {
        const char *property;
        std::function<void(TProbe &)> setup;
        const char *text;  // typed; null: only the shown text is checked
        const char *shown; // the value text afterwards
        const char *error; // the refusal, in either family (both speak Chinese)
    };
    // Traces: Styles 5 is bits 0 and 2, giving fsBold and fsUnderline; Color 123 is 0x7B, shown as
    // $0000007B; an Align of 99 is outside the names and shows alCustom; an empty Letter writes
    // #0; a refused text leaves the earlier value showing.
    const Case cases[] = {
        {"Count", [](TProbe &p) { p.count = 4294967295LL; }, nullptr, "4294967295", nullptr},
        {"Count", nullptr, "-1", "0", "数值必须在 0 和 4294967295 之间"},
        {"Level", nullptr, "12abc", "0", "“12abc”不是有效的整数。"},
        {"Letter", nullptr, nullptr, "#32", nullptr},
        {"Letter", nullptr, "#65", "A", nullptr},
        {"Letter", [](TProbe &p) { p.letter = 66; }, "", "#0", nullptr},
        {"Letter", nullptr, "AB", "#32", "无效的属性值"},
        {"Styles", nullptr, nullptr, "[]", nullptr},
        {"Styles", [](TProbe &p) { p.styles = 5; }, nullptr, "[fsBold,fsUnderline]", nullptr},
        {"Align", [](TProbe &p) { p.align = 99; }, nullptr, "alCustom", nullptr},
        {"Ratio", nullptr, "abc", "0", "“abc”不是有效的数字"},
        {"ShortCut", nullptr, nullptr, "(None)", nullptr},
        {"ShortCut", nullptr, "ctrl+q", "Ctrl+Q", nullptr},
        {"ShortCut", [](TProbe &p) { p.shortCut = 0x4051; }, "Ctrl+Foo", "Ctrl+Q", "无效的属性值"},
        {"ShortCut", [](TProbe &p) { p.shortCut = 0x4051; }, "(none)", "(None)", nullptr},
        {"ModalResult", [](TProbe &p) { p.modal = 12; }, nullptr, "12", nullptr},
        {"ModalResult", nullptr, "mrclose", "mrClose", nullptr},
        {"ModalResult", [](TProbe &p) { p.modal = 3; }, "", "mrNone", nullptr},
        {"Color", nullptr, nullptr, "clRed", nullptr},
        {"Color", nullptr, "clBlue", "clBlue", nullptr},
        {"Color", nullptr, "123", "$0000007B", nullptr},
        {"Color", [](TProbe &p) { p.color = 0x123456; }, nullptr, "$00123456", nullptr},
    };
    // Every case runs under both families, inspector first, to show the texts and refusals are the
    // same.
    for (bool designTime : {false, true}) {
        for (const Case &c : cases) {
            SCOPED_TRACE(
                QStringLiteral("%1 %2 %3").arg(designTime).arg(c.property, c.text ? c.text : "").toStdString());
            // A new fixture per case keeps one case's writes and undo steps from reaching the
            // next.
            Fixture f;
            if (c.setup)
                c.setup(*f.a);
            const EditorSettings s = f.family(designTime);
            auto e = f.editor(s, {f.a}, QString::fromLatin1(c.property));
            ASSERT_TRUE(e);
            // Recorded before typing so a refusal can be shown to leave the undo stack untouched.
            const int steps = f.doc.undoStack()->count();
            if (c.text) {
                if (c.error) {
                    const QString want = QString::fromUtf8(c.error);
                    // A refusal must arrive as a thrown Error carrying exactly the expected
                    // message; returning normally is a failure.
                    try {
                        e->setValueText(QString::fromLatin1(c.text));
                        ADD_FAILURE() << "accepted";
                    } catch (const Error &err) {
                        EXPECT_EQ(err.message(), want);
                    }
                    EXPECT_EQ(f.doc.undoStack()->count(), steps); // nothing written
                } else {
                    e->setValueText(QString::fromLatin1(c.text));
                }
            }
            // Checked in every case, so after a refusal this proves the old value, not the typed
            // text, is shown.
            EXPECT_EQ(e->valueText(), QString::fromUtf8(c.shown));
        }
    }
}

TEST(DesignTimeEditors, ValueListsComeFromTheTablesTheTextsUse)
{
    Fixture f;
    const EditorSettings s = f.family(true);
    auto shortcut = f.editor(s, {f.a}, QStringLiteral("ShortCut"));
    const QStringList list = shortcut->valueTexts();
    // Index 1 holds Ctrl+A and index 27 Ctrl+Alt+A, so 26 Ctrl entries come before the Ctrl+Alt
    // block.
    ASSERT_EQ(list.size(), 109); // "(None)" and the 108 shortcuts
    EXPECT_EQ(list.front(), QStringLiteral("(None)"));
    EXPECT_EQ(list[1], QStringLiteral("Ctrl+A"));
    EXPECT_EQ(list[27], QStringLiteral("Ctrl+Alt+A"));
    EXPECT_EQ(list.back(), QStringLiteral("Shift+Alt+BkSp"));
    // Building a set from the list proves none of the 109 texts repeats.
    EXPECT_EQ(QSet<QString>(list.begin(), list.end()).size(), 109);
    for (const auto &[name, editor] : {std::pair{"ShortCut", shortcut.get()}}) {
        Q_UNUSED(name);
        // Writing each listed text and reading it back proves the list and the parser share one
        // table; a text the parser renames would fail here.
        for (const QString &text : list) { // every entry parses back to itself
            editor->setValueText(text);
            EXPECT_EQ(editor->valueText(), text);
        }
    }
    auto modal = f.editor(s, {f.a}, QStringLiteral("ModalResult"));
    EXPECT_EQ(modal->valueTexts().size(), 12);
    EXPECT_EQ(modal->valueTexts().back(), QStringLiteral("mrClose"));
    auto color = f.editor(s, {f.a}, QStringLiteral("Color"));
    // Same round trip for colour names; a name turned into a $-number on the way back would fail.
    for (const QString &text : color->valueTexts()) {
        color->setValueText(text);
        EXPECT_EQ(color->valueText(), text);
    }
    // A caption is written on every keystroke, each merging into one step.
    auto caption = f.editor(s, {f.a}, QStringLiteral("Caption"));
    // AutoUpdate marks an editor written on each keystroke, not only on commit.
    EXPECT_TRUE(caption->attributes() & AutoUpdate);
    const int steps = f.doc.undoStack()->count();
    for (const char *typed : {"H", "Hi", "Hi!"}) {
        caption->setValueText(QString::fromLatin1(typed));
        EXPECT_EQ(f.a->caption, QString::fromLatin1(typed));
    }
    // Three writes but one new step, so consecutive caption writes merge into the same undo entry.
    EXPECT_EQ(f.doc.undoStack()->count(), steps + 1);
    EXPECT_EQ(caption->maxLength(), 2047);
}

TEST(DesignTimeEditors, ChooserPicksTheFamilysEditors)
{
    Fixture f;
    const EditorSettings s = designTimeSettings();
    // The probe argument is always null; only its static type selects the class the dynamic_cast
    // tests for.
    auto is = [&](const char *name, auto *probe) {
        auto e = f.editor(s, {f.a}, QString::fromLatin1(name));
        return e && dynamic_cast<decltype(probe)>(e.get()) != nullptr;
    };
    EXPECT_TRUE(is("Caption", static_cast<CaptionEditor *>(nullptr)));
    EXPECT_TRUE(is("Font", static_cast<FontEditor *>(nullptr)));
    EXPECT_TRUE(is("Color", static_cast<DesignColorEditor *>(nullptr)));
    EXPECT_TRUE(is("ModalResult", static_cast<ModalResultEditor *>(nullptr)));
    EXPECT_TRUE(is("Name", static_cast<ComponentNameEditor *>(nullptr)));
    EXPECT_TRUE(is("Buddy", static_cast<ComponentReferenceEditor *>(nullptr)));
    EXPECT_TRUE(is("OnClick", static_cast<MethodEditor *>(nullptr)));
    EXPECT_FALSE(f.editor(s, {f.a}, QStringLiteral("Indexed"))); // an index specifier is never listed
    // The form itself is the only target, since EmbeddedFiles belongs to it.
    std::vector<Persistent *> form{f.doc.form()};
    auto files = f.editor(s, form, QStringLiteral("EmbeddedFiles"));
    ASSERT_TRUE(files);
    EXPECT_TRUE(dynamic_cast<CollectionPropertyEditor *>(files.get()));
    // The value cannot be typed; the editor only opens the collection dialog.
    EXPECT_EQ(files->attributes(), Dialog | ReadOnly | CollectionMarker);
    EXPECT_EQ(files->dialog(), DialogKind::Collection);
}

TEST(DesignTimeEditors, SeveralObjectsShareOnlyIdenticalPropertiesAndWriteAsOneStep)
{
    Fixture f;
    auto *other = new TOther(f.doc.form());
    other->setName(QStringLiteral("O"));
    // Gives B a different Tag from A so the shared Tag editor reports disagreeing values.
    f.b->setTag(5);
    // Provides a designer interface for the design-time family's settings.
    FormDesigner designer(f.doc);
    const EditorSettings s = f.family(true, designer.designerInterface());
    auto names = [&](std::vector<Persistent *> sel) {
        QStringList out;
        for (auto &e : componentProperties(sel, KindFilter::All, s))
            out << e->prop().name;
        return out;
    };
    const QStringList pair = names({f.a, f.b});
    EXPECT_FALSE(pair.contains(QStringLiteral("Name"))); // a name is never given to two components
    EXPECT_TRUE(pair.contains(QStringLiteral("Count")));
    auto tag = f.editor(s, {f.a, f.b}, QStringLiteral("Tag"));
    EXPECT_FALSE(tag->valuesAgree());
    // The third object lacks Count; Caption has another type there; Level is shared although read-only there.
    const QStringList three = names({f.a, f.b, other});
    EXPECT_FALSE(three.contains(QStringLiteral("Count")));
    EXPECT_FALSE(three.contains(QStringLiteral("Caption")));
    EXPECT_TRUE(three.contains(QStringLiteral("Level")));
    // Tag is listed first, following the first object's property order, not any sorting.
    EXPECT_EQ(three.indexOf(QStringLiteral("Tag")), 0); // in the first object's order

    // A target without a setter keeps its value; the others are written as one step.
    auto level = f.editor(s, {f.a, f.b, other}, QStringLiteral("Level"));
    // Level is read-only on the third object, yet the other two are written and only one undo step
    // is added.
    const int steps = f.doc.undoStack()->count();
    level->setValueText(QStringLiteral("9"));
    EXPECT_EQ(f.a->level, 9);
    EXPECT_EQ(f.b->level, 9);
    EXPECT_EQ(other->level, 7);
    EXPECT_EQ(f.doc.undoStack()->count(), steps + 1);

    // A set element changes each target's own set.
    f.a->styles = 1;
    f.b->styles = 2;
    auto styles = f.editor(s, {f.a, f.b}, QStringLiteral("Styles"));
    auto elements = styles->subEditors();
    ASSERT_EQ(elements.size(), 4u);
    elements[2]->setValueText(QStringLiteral("True")); // fsUnderline
    EXPECT_EQ(f.a->styles, 5);
    EXPECT_EQ(f.b->styles, 6);
    f.doc.undoStack()->undo();
    EXPECT_EQ(f.a->styles, 1);
    EXPECT_EQ(f.b->styles, 2);
}

TEST(DesignTimeEditors, CollectionItemsAreEditedThroughTheirCollection)
{
    SkinDocument doc;
    TEmbeddedFiles &files = *doc.form()->embeddedFiles();
    files.add()->setPath(QStringLiteral("a.dat"));
    files.add()->setPath(QStringLiteral("b.dat"));
    const EditorSettings s = designTimeSettings(&doc, nullptr);
    // Both collection items are targets together; only plain properties are asked for, not events.
    auto editors = componentProperties({files.item(0), files.item(1)}, KindFilter::Properties, s);
    auto it = std::find_if(editors.begin(), editors.end(), [](auto &e) { return e->prop().name == "ZLib"; });
    ASSERT_NE(it, editors.end());
    (*it)->setValueText(QStringLiteral("True"));
    EXPECT_TRUE(files.item(0)->zlib() && files.item(1)->zlib());
    // One step covers the write to both items, and undoing it restores ZLib without touching the
    // other fields such as Path.
    EXPECT_EQ(doc.undoStack()->count(), 1);
    doc.undoStack()->undo();
    EXPECT_FALSE(files.item(0)->zlib() || files.item(1)->zlib());
    EXPECT_EQ(files.item(0)->path(), QStringLiteral("a.dat"));
}

TEST(ComponentEditors, DefaultEditorPicksTheEventByNamePriority)
{
    Fixture f;
    auto *other = new TOther(f.doc.form());
    // A probe has OnChange among its events and gets it; TOther has only OnEnter and OnExit and
    // gets OnEnter.
    EXPECT_EQ(DefaultComponentEditor(f.a, nullptr).chosenEvent(), QStringLiteral("OnChange"));
    EXPECT_EQ(DefaultComponentEditor(other, nullptr).chosenEvent(), QStringLiteral("OnEnter"));
    // The form has a collection: its editor offers it as a verb; a probe has none.
    auto formEditor = componentEditors().editorFor(f.doc.form(), nullptr);
    ASSERT_EQ(formEditor->verbCount(), 1);
    EXPECT_EQ(formEditor->verbCaption(0), QStringLiteral("编辑 EmbeddedFiles..."));
    EXPECT_EQ(componentEditors().editorFor(f.a, nullptr)->verbCount(), 0);
    // The most derived registration wins, the newest among one class's.
    ComponentEditorRegistry r;
    // verbCount reports which factory built the editor: 2 and 3 for the two TProbe registrations,
    // 1 for Component.
    struct Tagged : ComponentEditor {
        Tagged(Component *c, int t) : ComponentEditor(c, nullptr), tag(t) {}
        int verbCount() const override { return tag; }
        int tag;
    };
    r.add(&TProbe::staticClassInfo(), [](Component *c, IDesigner *) { return std::make_unique<Tagged>(c, 2); });
    r.add(&Component::staticClassInfo(), [](Component *c, IDesigner *) { return std::make_unique<Tagged>(c, 1); });
    r.add(&TProbe::staticClassInfo(), [](Component *c, IDesigner *) { return std::make_unique<Tagged>(c, 3); });
    // Both TProbe registrations beat Component's, and the later one (3) beats the earlier (2);
    // TOther has none of its own and falls back to Component's (1).
    EXPECT_EQ(r.editorFor(f.a, nullptr)->verbCount(), 3);
    EXPECT_EQ(r.editorFor(other, nullptr)->verbCount(), 1);
}

TEST(PropertiesManager, TreesFollowTheSelection)
{
    Fixture f;
    f.a->buddy = f.b;
    f.b->buddy = f.a; // a loop of references must not build forever
    const EditorSettings s = f.family(true);
    PropertiesManager m(s);
    m.updateSelection({f.a});
    auto names = [&](PropertiesManager::Page page) {
        QStringList out;
        for (PropertyNode *n : m.rows(page))
            out << QString(n->depth, u'.') + n->editor->prop().name;
        return out;
    };
    const QStringList events = names(PropertiesManager::Events);
    EXPECT_TRUE(events.contains(QStringLiteral("OnClick")));
    EXPECT_TRUE(events.contains(QStringLiteral("Buddy"))); // a reference, to walk into
    // References appear on the events page so their target's events can be reached; an owned
    // object like Font does not.
    EXPECT_FALSE(events.contains(QStringLiteral("Font"))); // an owned object has no events
    PropertyNode *font = nullptr;
    for (PropertyNode *n : m.rows(PropertiesManager::Properties))
        if (n->editor->prop().name == "Font")
            font = n;
    ASSERT_TRUE(font && font->hasChildren);
    // Kept to compare node identity later: the same pointer means the tree was not rebuilt.
    PropertyNode *const firstRoot = m.roots(PropertiesManager::Properties).front().get();

    // The same selection changes nothing; the same objects in another order rebuild.
    m.updateSelection({f.a});
    EXPECT_EQ(m.roots(PropertiesManager::Properties).front().get(), firstRoot);

    // Expanding the font shows its rows and opens the font of the next selection too.
    m.setExpanded(font, true);
    EXPECT_TRUE(names(PropertiesManager::Properties).contains(QStringLiteral(".Height")));
    // Font's expansion carries over to B's tree, so B's font rows are already showing.
    m.updateSelection({f.b});
    EXPECT_TRUE(names(PropertiesManager::Properties).contains(QStringLiteral(".Height")));
    // The same two probes in a new order must give new roots, unlike an identical selection.
    m.updateSelection({f.b, f.a});
    m.updateSelection({f.a, f.b});
    EXPECT_NE(m.roots(PropertiesManager::Properties).front().get(), firstRoot);

    // Collapsing a row with an expanded child takes the grandchildren too; expanding brings them back.
    m.updateSelection({f.a});
    PropertyNode *buddy = nullptr;
    for (PropertyNode *n : m.rows(PropertiesManager::Events))
        if (n->editor->prop().name == "Buddy")
            buddy = n;
    ASSERT_TRUE(buddy && buddy->hasChildren);
    m.setExpanded(buddy, true);
    PropertyNode *inner = nullptr;
    for (auto &child : buddy->children)
        if (child->editor->prop().name == "Buddy")
            inner = child.get();
    ASSERT_TRUE(inner && inner->hasChildren);
    m.setExpanded(inner, true);
    // Visible row count with both Buddy levels open.
    const int open = int(m.rows(PropertiesManager::Events).size());
    m.setExpanded(buddy, false);
    // Only the roots remain visible, so the inner Buddy's rows were hidden along with buddy's own.
    EXPECT_EQ(m.rows(PropertiesManager::Events).size(), m.roots(PropertiesManager::Events).size());
    m.setExpanded(buddy, true);
    // Re-expanding restores the inner node's open state too, giving back the same count.
    EXPECT_EQ(int(m.rows(PropertiesManager::Events).size()), open);

    // The add filter decides what is listed.
    PropertiesManager filtered(s);
    // Returning false drops a property; here only Count is filtered out.
    filtered.onAddProperty = [](const PropertyEditor &e) { return e.prop().name != "Count"; };
    filtered.updateSelection({f.a});
    for (PropertyNode *n : filtered.rows(PropertiesManager::Properties))
        EXPECT_NE(n->editor->prop().name, QStringLiteral("Count"));
}

TEST(PackageManager, HiddenClassesAndPaletteBitmaps)
{
    PackageManager m;
    ASSERT_EQ(m.packages().size(), 1u); // the program's own
    EXPECT_EQ(m.currentGroup(), 0);
    EXPECT_FALSE(m.isClassHidden(&TProbe::staticClassInfo()));
    // Hiding Component also hides every class derived from it, TProbe included.
    m.registerNoIcon({&Component::staticClassInfo()});
    EXPECT_TRUE(m.isClassHidden(&TProbe::staticClassInfo())); // a descendant of a hidden class
    // TProbe is given twice in one call and recorded once.
    m.registerComponents(QStringLiteral("测试"), {&TProbe::staticClassInfo(), &TProbe::staticClassInfo()});
    EXPECT_EQ(m.packages().front().components.size(), 1u); // a known class is not recorded twice
    TProbe probe;
    EXPECT_TRUE(m.componentBitmap(probe).isNull()); // the program carries no palette bitmaps
    // The class can be found by its name in the class registry.
    EXPECT_EQ(ClassRegistry::instance().find(QStringLiteral("TProbe")), &TProbe::staticClassInfo());
}
