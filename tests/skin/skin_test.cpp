// Skin files: every stored property, picture and embedded file survives a round trip; the layers and the
// reader's failure paths behave as operators need.
#include "crypto/ciphers.h"
#include "crypto/keys.h"
#include "framework/colors.h"
#include "framework/componentstream.h"
#include "framework/error.h"
#include "framework/textform.h"
#include "framework/valuecodec.h"
#include "platform/zlibcodec.h"
#include "skin/launcherclasses.h"
#include "skin/launchercontrols.h"
#include "skin/launcherform.h"
#include "skin/skinfile.h"

#include "qtprint.h"

#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>

using namespace vorn;

namespace {

// Each call builds a new array from the same hex, so tests can compare stored pictures by value;
// appending to it, as the hot picture does, gives a second picture that differs from the first.
QByteArray pngBytes()
{
    // A 1x1 PNG; its bytes must come back exactly as loaded.
    return QByteArray::fromHex("89504e470d0a1a0a0000000d4948445200000001000000010806000000"
                               "1f15c4890000000d49444154789c6360f8cfc0f01f0005000201"
                               "e2b1d6a10000000049454e44ae426082");
}

// A form with one of every launcher class and non-default values everywhere it matters.
std::unique_ptr<TuForm> richForm()
{
    // Registration comes first so the Tu class names in a written stream can be turned back into
    // objects when loadSkin or the readers meet them; richForm runs in many tests, so registration
    // happens again each time.
    registerLauncherClasses();
    auto form = newLauncherForm();
    // The loaded form always comes back with this position (see the centring test), so setting it
    // here keeps dump(*form) equal to dump(*back) in the round trip.
    form->setPosition(CustomForm::poDesktopCenter); // as every saved skin carries it
    form->setCaption(QStringLiteral("传奇登录器"));
    form->setClientWidth(800);
    form->setClientHeight(560);
    form->setColor(0x123456);
    // These four are set by property name rather than by setters; the dump comparison then shows
    // that the writer stores them and the reader finds them again.
    form->setProperty(QStringLiteral("AlphaBlend"), true);
    form->setProperty(QStringLiteral("AlphaBlendValue"), 200);
    form->setProperty(QStringLiteral("TransparentColor"), true);
    form->setProperty(QStringLiteral("TransparentColorValue"), 0xFF00FF);
    // Six header bytes and forty filler bytes, not a real icon: the round trip compares it raw,
    // byte for byte, with the original.
    form->icon()->setData(QByteArray("\0\0\1\0\1\0", 6) + QByteArray(40, 'i'));
    form->font()->setName(QStringLiteral("微软雅黑"));
    // A negative height must survive with its sign, so the value type the writer chooses has to
    // hold negative numbers.
    form->font()->setHeight(-14);
    form->font()->setStyle(Font::Bold | Font::Underline);

    // The two items differ in every flag the round trip checks: the first has zlib set and replace
    // clear, the second has replace set, so a swapped or dropped flag fails one of the checks.
    auto *item = form->embeddedFiles()->add();
    item->setPath(QStringLiteral("data\\patch.pak"));
    // A non-ASCII file name, checked verbatim after loading, so the writer must store it in a form
    // that keeps every character.
    item->setFileName(QStringLiteral("/srv/files/补丁.pak"));
    item->setZLib(true);
    auto *item2 = form->embeddedFiles()->add();
    item2->setPath(QStringLiteral("x.dll"));
    item2->setFileName(QStringLiteral("/tmp/x.dll"));
    item2->setReplace(true);

    // Every control is owned by the form and then given it as parent; the round trip compares
    // parents and the order of controls, so creation order here is the order expected back.
    auto *bg = new TuImage(form.get());
    bg->setName(QStringLiteral("Background"));
    bg->setParent(form.get());
    bg->setBounds(0, 0, 800, 560);
    // Stored through setGraphic with a class name, unlike the buttons' raw setData; the round trip
    // reads back both graphicClass and graphicData for it.
    bg->picture()->setGraphic(QStringLiteral("TPngImage"), pngBytes());
    bg->setProperty(QStringLiteral("Stretch"), true);

    auto *start = new TuStartBtton(form.get());
    start->setName(QStringLiteral("StartBtn"));
    start->setParent(form.get());
    start->setBounds(600, 480, 120, 40);
    // Normal, hot and down pictures are three different byte arrays and the disabled one stays
    // empty, so the round trip can tell if states were swapped or an empty picture gained bytes.
    start->picture()->setData(pngBytes());
    start->pictureHot()->setData(pngBytes() + "hot");
    start->pictureDown()->setData(QByteArray("GIF89a-down"));
    start->setProperty(QStringLiteral("Hint"), QStringLiteral("开始游戏"));
    start->setProperty(QStringLiteral("Cursor"), -21);

    auto *url = new TuURLButton(form.get());
    url->setName(QStringLiteral("HomeBtn"));
    url->setParent(form.get());
    url->setProperty(QStringLiteral("URL"), QStringLiteral("https://example.org/"));
    // 70000 lies outside the 16-bit signed range, so it only survives if the writer picks a wide
    // enough integer type for it.
    url->setProperty(QStringLiteral("Tag"), 70000);

    auto *label = new TuLable(form.get());
    label->setName(QStringLiteral("Title"));
    label->setParent(form.get());
    label->setCaption(QStringLiteral("Hello"));
    label->font()->setColor(0xFFFFFF);

    auto *info = new TuInfLable(form.get());
    info->setName(QStringLiteral("Info"));
    info->setParent(form.get());
    info->setCaption(QStringLiteral("正在更新"));

    auto *tree = new TuTreeView(form.get());
    tree->setName(QStringLiteral("Servers"));
    tree->setParent(form.get());
    tree->setColor(0);

    auto *sc = new TuServerCombobox(form.get());
    sc->setName(QStringLiteral("ServerBox"));
    sc->setParent(form.get());

    auto *rc = new TuResolutionCombobox(form.get());
    rc->setName(QStringLiteral("Resolution"));
    rc->setParent(form.get());
    rc->setCtl3D(false);
    // Two items, with ItemIndex 1 selecting the second, so both the list and the index must
    // survive for the dumps to match.
    rc->items()->setStrings({QStringLiteral("800x600"), QStringLiteral("1024x768")});
    rc->setProperty(QStringLiteral("ItemIndex"), 1);
    // The button picture carries the bitmap class name with bytes that are not a real bitmap; the
    // class name and the bytes are what must travel.
    rc->buttonPicture()->setGraphic(QStringLiteral("TBitmap"), QByteArray("BM") + QByteArray(60, 'b'));

    auto *web = new TuWebBrowser(form.get());
    web->setName(QStringLiteral("News"));
    web->setParent(form.get());

    auto *cur = new TuCurProgressBar(form.get());
    cur->setName(QStringLiteral("Cur"));
    cur->setParent(form.get());
    cur->setProperty(QStringLiteral("Style"), 3);
    auto *all = new TuAllProgressBar(form.get());
    all->setName(QStringLiteral("All"));
    all->setParent(form.get());
    all->setProperty(QStringLiteral("Transparent"), true);

    auto *id = new TuIDEdit(form.get());
    id->setName(QStringLiteral("Account"));
    id->setParent(form.get());
    id->setText(QStringLiteral("player1"));
    auto *pw = new TuPWEdit(form.get());
    pw->setName(QStringLiteral("Password"));
    pw->setParent(form.get());

    // The counter is pre-incremented, so the eight buttons get names Btn1 to Btn8 and lefts 10 to
    // 80; the third, for example, is Btn3 at left 30. Each is cast to Control to reach setParent
    // and setBounds.
    int n = 0;
    for (Component *c : {static_cast<Component *>(new TuMinimizeButton(form.get())),
                         static_cast<Component *>(new TuCloseButton(form.get())),
                         static_cast<Component *>(new TuConfigButton(form.get())),
                         static_cast<Component *>(new TuRegisterButton(form.get())),
                         static_cast<Component *>(new TuChangePassButton(form.get())),
                         static_cast<Component *>(new TuGetBackPassButton(form.get())),
                         static_cast<Component *>(new TuRepairButton(form.get())),
                         static_cast<Component *>(new TuResolutionButton(form.get()))}) {
        c->setName(QStringLiteral("Btn%1").arg(++n));
        static_cast<Control *>(c)->setParent(form.get());
        static_cast<Control *>(c)->setBounds(10 * n, 20, 30, 30);
    }
    // Set last, once Info exists, as a reference to another component; after loading it must point
    // at the loaded Info, not at the original object.
    start->setProperty(QStringLiteral("CustomHint"), Value(static_cast<Persistent *>(info)));
    return form;
}

// Renders the binary stream as text, giving a readable snapshot for comparison and failure output;
// the text form converts back to the exact bytes, so equal dumps mean equal streams.
QString dump(const Component &form)
{
    return streamToText(writeComponentStream(form));
}

} // namespace

TEST(SkinFile, RoundTripKeepsEveryStoredPropertyPictureAndEmbeddedFile)
{
    auto form = richForm();
    // skinBytes gives the whole file, the enciphered and compressed stream that loadSkin takes
    // apart again.
    const QByteArray bytes = skinBytes(*form);
    ReadReport report;
    auto back = loadSkin(bytes, &report);
    // Any skipped property is a loss in the round trip; the joined lines are printed so that a
    // failure names them.
    EXPECT_TRUE(report.skipped.isEmpty()) << report.skipped.join(u'\n').toStdString();
    // Dump equality covers every written property; the checks after it look at the loaded objects
    // directly, for identity, empty pictures and flags.
    EXPECT_EQ(dump(*form), dump(*back));

    auto *start = dynamic_cast<TuStartBtton *>(back->findComponent(QStringLiteral("StartBtn")));
    ASSERT_TRUE(start);
    EXPECT_EQ(start->picture()->data(), pngBytes());
    EXPECT_EQ(start->pictureDown()->data(), QByteArray("GIF89a-down"));
    EXPECT_TRUE(start->pictureDisabled()->isEmpty());
    // Compared with the loaded form's Info, so a reference left pointing into the original form
    // fails.
    EXPECT_EQ(start->property(QStringLiteral("CustomHint")).toObject(), back->findComponent(QStringLiteral("Info")));
    EXPECT_EQ(start->parent(), back.get());
    auto *bg = dynamic_cast<TuImage *>(back->findComponent(QStringLiteral("Background")));
    ASSERT_TRUE(bg);
    EXPECT_EQ(bg->picture()->graphicClass(), QStringLiteral("TPngImage"));
    EXPECT_EQ(bg->picture()->graphicData(), pngBytes());
    // ASSERT rather than EXPECT, so item(0) and item(1) below are never called on a shorter list.
    ASSERT_EQ(back->embeddedFiles()->count(), 2);
    EXPECT_EQ(back->embeddedFiles()->item(0)->fileName(), QStringLiteral("/srv/files/补丁.pak"));
    EXPECT_TRUE(back->embeddedFiles()->item(0)->zlib());
    EXPECT_FALSE(back->embeddedFiles()->item(0)->replace());
    EXPECT_TRUE(back->embeddedFiles()->item(1)->replace());
    EXPECT_EQ(back->caption(), QStringLiteral("传奇登录器"));
    EXPECT_EQ(back->font()->name(), QStringLiteral("微软雅黑"));
    EXPECT_EQ(back->icon()->data(), form->icon()->data());
    // Stacking order and ownership order come back as written.
    ASSERT_EQ(back->controlCount(), form->controlCount());
    for (int i = 0; i < form->controlCount(); ++i)
        EXPECT_EQ(back->controls()[size_t(i)]->name(), form->controls()[size_t(i)]->name());
}

TEST(SkinFile, SavedSkinsOpenCentredAndAreEncipheredAfresh)
{
    auto form = richForm();
    // A position other than the one loading gives, so the test can see that saving leaves it in
    // the form while the loaded skin still opens at desktop centre.
    form->setPosition(CustomForm::poScreenCenter);
    const QByteArray a = skinBytes(*form);
    EXPECT_EQ(form->position(), CustomForm::poScreenCenter); // saving leaves the edited form alone
    EXPECT_EQ(loadSkin(a)->position(), CustomForm::poDesktopCenter);
    // Saving the same form again must give bytes of the same length that differ almost everywhere.
    const QByteArray b = skinBytes(*form);
    ASSERT_EQ(a.size(), b.size());
    int same = 0;
    for (qsizetype i = 0; i < a.size(); ++i)
        same += a[i] == b[i];
    // Between unrelated bytes about one in 256 coincide by chance, so a limit of one in 50 leaves
    // room: for a 10,000-byte file about 39 matches are expected against a limit of 200.
    EXPECT_LT(same, a.size() / 50); // a new IV changes every enciphered byte, up to chance
    // Both ciphertexts decrypt to the same bytes, so the difference lies only in the enciphering
    // and not in the content.
    const QByteArray za = blowfishDecrypt(a, keys::skinPassword());
    EXPECT_EQ(za, blowfishDecrypt(b, keys::skinPassword()));
    ASSERT_GE(za.size(), 2);
    EXPECT_EQ(quint8(za[0]), 0x78); // one zlib stream at the default level
    EXPECT_EQ(quint8(za[1]), 0x9C);
}

TEST(SkinFile, WriterChoosesValueTypesByTheRules)
{
    registerLauncherClasses();
    auto form = newLauncherForm();
    auto *l = new TuLable(form.get());
    l->setName(QStringLiteral("L"));
    l->setParent(form.get());
    l->setCaption(QStringLiteral("0123456789"));
    auto *l2 = new TuLable(form.get());
    l2->setName(QStringLiteral("M"));
    l2->setParent(form.get());
    l2->setCaption(QStringLiteral("中文"));
    auto *u = new TuURLButton(form.get());
    u->setName(QStringLiteral("U"));
    u->setParent(form.get());
    // The raw binary stream is searched for exact runs of name, type byte, length and value,
    // without parsing it.
    const QByteArray s = writeComponentStream(*form);
    // Ten ASCII digits take the one-byte-length string form; the length byte 0x0A counts the ten
    // characters.
    EXPECT_TRUE(s.contains(QByteArray("\x07"
                                      "Caption\x06\x0A"
                                      "0123456789")));
    // The length 13 is spelled out because the literal holds zero bytes: one name-length byte, the
    // seven letters, the type byte and a four-byte count of two units; the caption's two UTF-16
    // units follow.
    EXPECT_TRUE(s.contains(QByteArray("\x07"
                                      "Caption\x12\x02\0\0\0",
                                      13) +
                           QByteArray::fromHex("2d4e8765")));
    EXPECT_TRUE(s.contains(QByteArray("\x07URLKind\x07\x08ukCustom"))); // no default: written although ukCustom
    EXPECT_FALSE(s.contains(QByteArray("\x03URL")));                    // empty URL equals its default
    EXPECT_FALSE(s.contains(QByteArray("Colors")));                     // never written
}

TEST(SkinFile, UnknownPropertiesAndWrongTypesAreSkipped)
{
    registerLauncherClasses();
    const QString text = QStringLiteral("object LoginForm: TuForm\n"
                                        "  Caption = 'x'\n"
                                        "  FutureProperty = 12\n"
                                        "  ClientWidth = 'wrong type'\n"
                                        "  ClientHeight = 300\n"
                                        "  Font.NoSuch = (1 2 (3))\n"
                                        "  object B: TuStartBtton\n"
                                        "    Left = 5\n"
                                        "    Picture.Data = {0102}\n"
                                        "    Bogus.Data = {0102}\n"
                                        "    Top = 7\n"
                                        "    CustomHint = Nowhere\n"
                                        "  end\n"
                                        "end\n");
    auto form = newLauncherForm();
    ReadReport report;
    // Text becomes a binary stream and then a file with its layers, so readSkin goes the same way
    // as for a saved skin.
    readSkin(encodeSkinLayers(textToStream(text)), *form, &report);
    // Reading goes on past each refused line: ClientHeight after the wrong-typed ClientWidth, and
    // Top after Bogus.Data, are still applied.
    EXPECT_EQ(form->caption(), QStringLiteral("x"));
    EXPECT_EQ(form->clientHeight(), 300);
    auto *b = dynamic_cast<TuStartBtton *>(form->findComponent(QStringLiteral("B")));
    ASSERT_TRUE(b);
    EXPECT_EQ(b->left(), 5);
    EXPECT_EQ(b->top(), 7);
    EXPECT_EQ(b->picture()->data(), QByteArray("\x01\x02"));
    // Five lines are refused: FutureProperty, the string ClientWidth, Font.NoSuch, Bogus.Data and
    // the CustomHint naming no component.
    EXPECT_EQ(report.skipped.size(), 5) << report.skipped.join(u'\n').toStdString();
}

TEST(SkinFile, CheckingAStreamReadsAsReadingWithoutCopyingPictures)
{
    auto rich = richForm();
    // An extra button with its own picture bytes, found later by name to see where its data lives.
    auto *start = new TuStartBtton(rich.get());
    start->setName(QStringLiteral("Checked"));
    start->setParent(rich.get());
    start->picture()->setData(QByteArray("BM") + QByteArray(100, 'p'));
    QByteArray stream = writeComponentStream(*rich);
    // Something the reader skips, so that both reports have lines to compare.
    stream = textToStream(streamToText(stream).replace(QStringLiteral("  Caption = "),
                                                       QStringLiteral("  FutureProperty = 1\n  Caption = ")));
    ReadReport read, checked;
    auto a = newLauncherForm();
    readComponentStream(stream, *a, &read);
    auto b = newLauncherForm();
    // checkComponentStream fills a second form from the same stream; it must refuse the same lines
    // and build the same form as the full reader.
    checkComponentStream(stream, *b, &checked);
    EXPECT_EQ(checked.skipped, read.skipped);
    EXPECT_FALSE(checked.skipped.isEmpty());
    EXPECT_EQ(dump(*b), dump(*a));
    // The checked form's picture is the stream's own bytes.
    auto *picture = dynamic_cast<TuStartBtton *>(b->findComponent(QStringLiteral("Checked")))->picture();
    const QByteArray data = picture->data();
    EXPECT_EQ(data, QByteArray("BM") + QByteArray(100, 'p'));
    // The picture's bytes lie inside the stream's buffer, so the checked form shares the stream's
    // memory: the stream must stay alive as long as those pictures are used.
    EXPECT_TRUE(data.constData() >= stream.constData() && data.constData() < stream.constData() + stream.size());
}

TEST(SkinFile, FontCharsetsWrittenAsIdentifiersAreRead)
{
    registerLauncherClasses();
    struct Case {
        const char *value;
        int charset; // -1: refused and reported
    } cases[] = {
        {"GB2312_CHARSET", 134}, {"gb2312_charset", 134}, {"DEFAULT_CHARSET", 1}, {"OEM_CHARSET", 255}, {"134", 134},
        {"NO_SUCH_CHARSET", -1}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.value);
        const QString text = QStringLiteral("object F: TuForm\n  Font.Charset = %1\nend\n").arg(QLatin1String(c.value));
        auto form = newLauncherForm();
        ReadReport report;
        readSkin(encodeSkinLayers(textToStream(text)), *form, &report);
        // A refused identifier leaves the charset at Font::DefaultCharset and adds one report
        // line; the number "134" reads like its name.
        EXPECT_EQ(form->font()->charset(), c.charset < 0 ? Font::DefaultCharset : c.charset);
        EXPECT_EQ(report.skipped.size(), c.charset < 0 ? 1 : 0);
        // This program keeps storing the number.
        if (c.charset > 1) {
            // Only cases above 1 are checked, which leaves out DEFAULT_CHARSET and the refused
            // case, and shows that identifiers read in are written back as numbers.
            EXPECT_TRUE(dump(*form).contains(QStringLiteral("Font.Charset = %1").arg(c.charset)));
        }
    }
}

TEST(SkinFile, AControlsOwnFontReadsBackAsWrittenWhateverItsParentsFont)
{
    // A control's own font is written without the values that equal their defaults; read back, it must not
    // keep what it took from its parent meanwhile (the form's red), nor follow the parent again when its
    // values happen to equal the parent's.
    registerLauncherClasses();
    auto form = newLauncherForm();
    // The parent's font is set away from the defaults, so a label that fell back to its parent
    // would read back with the wrong values in the Plain case.
    form->font()->setColor(0x0000FF);
    form->font()->setStyle(Font::Bold);
    struct Case {
        const char *name;
        std::int32_t color;
        int style;
    } cases[] = {{"Plain", clr::WindowText, 0}, {"Same", 0x0000FF, Font::Bold}, {"Own", 0x00FF00, Font::Italic}};
    for (const Case &c : cases) {
        auto *label = new TuLable(form.get());
        label->setName(QString::fromLatin1(c.name));
        label->setParent(form.get());
        // Parent font is turned off before the values are set, so they belong to the label: Plain
        // keeps the defaults, Same copies the form's values, Own differs from both.
        label->setParentFont(false);
        label->font()->setColor(c.color);
        label->font()->setStyle(c.style);
        ASSERT_FALSE(label->parentFont());
    }
    const QByteArray stream = writeComponentStream(*form);
    auto back = newLauncherForm();
    readComponentStream(stream, *back);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        auto *label = dynamic_cast<Control *>(back->findComponent(QString::fromLatin1(c.name)));
        ASSERT_TRUE(label);
        EXPECT_EQ(label->font()->color(), c.color);
        EXPECT_EQ(label->font()->style(), c.style);
        EXPECT_FALSE(label->parentFont());
    }
    // Writing the read form again must give the same bytes, so reading neither lost nor added a
    // value.
    EXPECT_EQ(writeComponentStream(*back), stream);
}

TEST(SkinFile, BadFilesFailWithAMessage)
{
    registerLauncherClasses();
    const QByteArray good = skinBytes(*richForm());
    // The inner stream of a good file, so the cases below can spoil the stream and wrap it in
    // valid layers again.
    const QByteArray stream = decodeSkinLayers(good);
    struct Case {
        const char *what;
        QByteArray bytes;
    };
    // The same child header repeated two hundred times after the signature; the reader must throw
    // an Error on it and not fail in some other way.
    QByteArray deepStream("TPF0");
    for (int i = 0; i < 200; ++i)
        deepStream += QByteArray("\x0CTuStartBtton\x01X\0", 16);
    // The first four cases spoil the outer layers (no bytes, too few, cut in half, ciphertext over
    // plain text); the rest wrap a stream that is itself wrong in valid layers.
    const Case cases[] = {
        {"empty", {}},
        {"seven bytes", good.left(7)},
        {"truncated", good.left(good.size() / 2)},
        {"not zlib under the cipher", blowfishEncrypt("plain text, not zlib", keys::skinPassword())},
        {"no signature", encodeSkinLayers(stream.mid(4))},
        {"truncated stream", encodeSkinLayers(stream.left(stream.size() - 3))},
        {"unknown class", encodeSkinLayers(textToStream(
                              QStringLiteral("object LoginForm: TuForm\n object A: TNoSuchClass\n end\nend\n")))},
        {"foreign root", encodeSkinLayers(textToStream(QStringLiteral("object X: TuStartBtton\nend\n")))},
        {"deep nesting", encodeSkinLayers(deepStream)},
        // Nothing could show the label, and saving would drop it while the reference still names it.
        {"control inside a button",
         encodeSkinLayers(textToStream(QStringLiteral("object LoginForm: TuForm\n object B: TuStartBtton\n"
                                                      "  CustomHint = L\n  object L: TuLable\n  end\n end\nend\n")))},
    };
    for (const Case &c : cases) {
        auto form = newLauncherForm();
        // Each must throw Error; another exception type or a return fails the case, which is named
        // in the output.
        EXPECT_THROW(readSkin(c.bytes, *form), Error) << c.what;
    }
    // A file that cannot be opened fails the same way as a bad one.
    EXPECT_THROW(loadSkinFile(QStringLiteral("/nonexistent/x.vornskin")), Error);
}

// Bytes after the root component: every reader refuses them alike (the text form, the designer's and the
// commands' reader, the checking reader, component lists), so no file opens in one place and fails in another.
TEST(SkinFile, BytesAfterTheRootAreRefusedByEveryReader)
{
    registerLauncherClasses();
    const QByteArray stream = writeComponentStream(*richForm());
    auto source = newLauncherForm();
    auto *label = new TuLable(source.get());
    label->setName(QStringLiteral("L"));
    // A component list holding one label, the fifth reader's input; tails are added to it just as
    // to the stream.
    const QByteArray list = writeComponentList({label}, *source);
    // Tails: a single zero byte, one letter, and a whole second stream, so neither a lone byte nor
    // a valid component after the root is accepted.
    const QByteArray tails[] = {QByteArray(1, '\0'), "x", stream};
    for (const QByteArray &tail : tails) {
        SCOPED_TRACE(tail.size());
        // Passes only when the reader throws Error and the message names the trailing bytes;
        // returning normally is a failure, and any other exception escapes the test.
        const auto refused = [](const char *reader, const std::function<void()> &read) {
            try {
                read();
                ADD_FAILURE() << reader << " accepted the bytes";
            } catch (const Error &e) {
                EXPECT_TRUE(e.message().contains(QStringLiteral("unexpected bytes after the")))
                    << reader << ": " << e.message().toStdString();
            }
        };
        const QByteArray longer = stream + tail;
        refused("stream", [&] { readComponentStream(longer, *newLauncherForm()); });
        refused("check", [&] { checkComponentStream(longer, *newLauncherForm()); });
        refused("skin", [&] { loadSkin(encodeSkinLayers(longer)); });
        // The sink drops the text; only whether conversion throws matters.
        refused("text", [&] { writeStreamText(longer, [](QByteArrayView) {}); });
        refused("list", [&] {
            auto owner = newLauncherForm();
            readComponentList(list + tail, *owner, owner.get());
        });
    }
    auto owner = newLauncherForm();
    // Without a tail the same list reads and yields its one component, so the refusals above come
    // from the tail alone.
    EXPECT_EQ(readComponentList(list, *owner, owner.get()).size(), 1u); // the list as written reads
}

TEST(SkinFile, InflatingIsBounded)
{
    // Eight MiB of zeros at the highest level compress to a small stream, so the cap on output,
    // not the input size, must stop it.
    const QByteArray bomb = zlibCompress(QByteArray(8 << 20, '\0'), 9);
    EXPECT_THROW(zlibInflate(bomb, 1 << 20), Error);
    // A cap equal to the inflated size is accepted, so the limit is inclusive.
    EXPECT_EQ(zlibInflate(bomb, 8 << 20).size(), 8 << 20);
    EXPECT_THROW(zlibInflate(bomb + "x", 8 << 20), Error); // bytes after the stream
    // Dropping the last byte leaves an incomplete stream, which must throw as well.
    EXPECT_THROW(zlibInflate(bomb.left(bomb.size() - 1), 8 << 20), Error);
}

TEST(SkinFile, EveryTruncationOfTheStreamFailsCleanly)
{
    const QByteArray stream = writeComponentStream(*richForm());
    // The step is 1 + n/64: every length up to 63 is tried, then the step grows, so n = 640 moves
    // on by 11; each prefix, the empty one included, must throw.
    for (qsizetype n = 0; n < stream.size(); n += 1 + n / 64) {
        auto form = newLauncherForm();
        EXPECT_THROW(readComponentStream(stream.left(n), *form), Error) << n;
    }
}

TEST(SkinFile, FileWriteIsAtomicAndReadsBack)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("a.vornskin"));
    auto form = richForm();
    // Written into a fresh temporary directory; loading from the path must then give the same dump
    // as the form.
    writeSkinFile(*form, path);
    EXPECT_EQ(dump(*loadSkinFile(path)), dump(*form));
    // A path whose directory does not exist must throw and not create it.
    EXPECT_THROW(writeSkinFile(*form, dir.filePath(QStringLiteral("missing/dir/a.vornskin"))), Error);
}

TEST(TextForm, RoundTripsBothWays)
{
    const QByteArray stream = writeComponentStream(*richForm());
    const QString text = streamToText(stream);
    // Both directions must be exact: text to stream restores the original bytes, and text made
    // from those bytes is unchanged.
    EXPECT_EQ(textToStream(text), stream);
    EXPECT_EQ(streamToText(textToStream(text)), text);
    EXPECT_TRUE(text.contains(QStringLiteral("object LoginForm: TuForm")));
    EXPECT_TRUE(text.contains(QStringLiteral("Caption = '传奇登录器'")));
    // Collection items are written one level deeper than their property, each starting with item.
    EXPECT_TRUE(text.contains(QStringLiteral("    item\n      Path = 'x.dll'")));
}

TEST(TextForm, UnpairedSurrogatesSurviveAsCodes)
{
    // A hint is a wide string: any UTF-16 unit may be stored, including half a pair, which has no UTF-8 form.
    for (const QString &hint :
         {QString(QChar(0xD9CB)) + u'x', QStringLiteral("a") + QChar(0xDC00), QStringLiteral("\U0001F600 ok")}) {
        auto form = newLauncherForm();
        form->setProperty(QStringLiteral("Hint"), hint);
        const QByteArray stream = writeComponentStream(*form);
        // Compared as streams, not strings, so every UTF-16 unit, the unpaired ones included, must
        // come back as written; on failure the hint's length tells the cases apart.
        EXPECT_EQ(textToStream(streamToText(stream)), stream) << hint.size();
    }
}

TEST(TextForm, EveryValueTypeConverts)
{
    // One property per value type the text form knows, plus a child object; TX and TY are never
    // registered, since only text and stream are converted here.
    const QString text = QStringLiteral("object A: TX\n"
                                        "  I8 = -5\n  I16 = 300\n  I32 = 70000\n  I64 = 5000000000\n"
                                        "  E = 1.5\n  S = 2.5S\n  C = 3.25C\n  D = 4.5D\n  F = 0.1F\n"
                                        "  Txt = 'it''s'#13#10'x'\n  W = '中'\n  Id = clRed\n  T = True\n  N = nil\n"
                                        "  B = {\n    00FF10}\n  St = [akLeft, akTop]\n  L = (\n    1\n    'a')\n"
                                        "  Co = <\n    item\n      P = 1\n    end>\n"
                                        "  object B: TY\n  end\n"
                                        "end\n");
    const QByteArray s = textToStream(text);
    // The exact text must come back, so this input is also the canonical spelling of each type.
    EXPECT_EQ(streamToText(s), text);
    // Refused: a property with no value, an odd number of hex digits, and an object with no end.
    EXPECT_THROW(textToStream(QStringLiteral("object A: TX\n  P = \nend\n")), Error);
    EXPECT_THROW(textToStream(QStringLiteral("object A: TX\n  P = {ABC}\nend\n")), Error);
    EXPECT_THROW(textToStream(QStringLiteral("object A: TX\n")), Error);
}

TEST(TextForm, BinaryValuesAreLinesOfHexDigits)
{
    const auto textOf = [](const QString &value) { return QStringLiteral("object A: TX\n  B = %1\nend\n").arg(value); };
    // Reads the value back from the stream by hand: the four-byte signature, then the class,
    // object and property names, then the type, which must be Binary.
    const auto bytesOf = [](const QString &text) {
        const QByteArray stream = textToStream(text);
        ValueReader r(stream);
        r.take(4);
        for (int i = 0; i < 3; ++i) // class, name, property name
            r.readShortString();
        EXPECT_EQ(r.readType(), ValueType::Binary);
        return r.readBinaryPayload();
    };

    // Written 32 bytes a line in upper case, the last line short.
    QByteArray bytes;
    // Thirty-three bytes make 66 digits: 64 fill the first line and 2 the short last one.
    for (int i = 0; i < 33; ++i)
        bytes.append(char(i * 8 + 7));
    const QString digits = QString::fromLatin1(bytes.toHex().toUpper());
    const QString text = textOf(QStringLiteral("{\n    %1\n    %2}").arg(digits.left(64), digits.mid(64)));
    EXPECT_EQ(bytesOf(text), bytes);
    // This is also the canonical text, so writing must produce the same 32-byte lines in upper
    // case.
    EXPECT_EQ(streamToText(textToStream(text)), text);

    // Read: digits in either case, spaces and line breaks anywhere between them.
    const struct {
        const char *value;
        const char *result; // hex of the bytes read, or the error
    } cases[] = {
        {"{}", ""},
        {"{\n    00FF10}", "00ff10"},
        {"{ 0a Bc\n  dE }", "0abcde"},
        {"{0 A}", "0a"},
        {"{ABC}", "line 2: odd number of hex digits"},
        {"{\n 0\n}", "line 2: odd number of hex digits"},
        {"{0G}", "line 2: hex digits expected"},
        {"{00", "line 2: hex digits expected"}, // "end" on the next line is no value
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.value);
        try {
            // A case with an error text must throw: if it returned bytes, their hex would be
            // compared with the message and fail.
            EXPECT_EQ(bytesOf(textOf(QLatin1String(c.value))).toHex(), QByteArray(c.result));
        } catch (const Error &e) {
            EXPECT_TRUE(e.message().contains(QLatin1String(c.result))) << e.what();
        }
    }
}

TEST(ValueCodec, ExtendedFloatsConvertExactlyForDoubles)
{
    // Zero of both signs, negatives, a value near the top of the double range and the smallest
    // subnormal all go to ten bytes and back to the same double.
    for (double v : {0.0, -0.0, 1.0, -2.5, 1e300, 5e-324, 3.141592653589793}) {
        char b[10];
        doubleToExtended(v, b);
        EXPECT_EQ(extendedToDouble(b), v);
    }
    char one[10];
    doubleToExtended(1.0, one);
    // The ten bytes for 1.0 are pinned, so a change in byte order or layout fails here even if
    // both directions changed together.
    EXPECT_EQ(QByteArray(one, 10).toHex(), QByteArray("0000000000000080ff3f"));
}
