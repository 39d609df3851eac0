// Skin files against a second reader and writer written apart from the program's code: skins made by
// either side load in the other, the tree we write follows the writer's rules, and where the bytes are
// fully determined (component stream, zlib, cipher with a known IV) both sides produce the same bytes.
#include "crypto/keys.h"
#include "framework/componentstream.h"
#include "framework/typeinfo.h"
#include "skin/launcherclasses.h"
#include "skin/launchercontrols.h"
#include "skin/launcherform.h"
#include "skin/skinfile.h"

#include "skincodec.h"

#include "qtprint.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

using namespace vorn;
using namespace vorn::indep;

namespace {

std::string toStd(const QByteArray &b)
{
    return b.toStdString();
}
// Builds the array with an explicit size so that embedded zero bytes, as in kIco and kJpeg, are
// kept rather than ending the data at the first zero.
QByteArray toQ(const std::string &s)
{
    return QByteArray(s.data(), qsizetype(s.size()));
}

// Writes n least significant byte first. For example, 0x01020304 becomes the bytes 04 03 02 01,
// and the 14-byte kJpeg gets the length prefix 0E 00 00 00.
std::string le32(std::uint32_t n)
{
    std::string s(4, '\0');
    for (int k = 0; k < 4; ++k)
        s[size_t(k)] = char(n >> (8 * k));
    return s;
}

// The streamed form of a framework picture: class name as a short string, then the graphic's data.
std::string graphicData(const std::string &cls, const std::string &file, bool lengthInFront)
{
    // The class name's length fits in one byte, so class names must be under 256 characters. For
    // "TPngImage" the first byte is 9. In this file only the JPEG and bitmap cases put the 4-byte
    // file length in front.
    return std::string(1, char(cls.size())) + cls + (lengthInFront ? le32(std::uint32_t(file.size())) : "") + file;
}

const std::string &png()
{
    // Built once on the first call and returned by reference, so every caller compares against the
    // same bytes.
    static const std::string s = toStd(QByteArray::fromHex("89504e470d0a1a0a0000000d4948445200000001000000010806000000"
                                                           "1f15c4890000000d49444154789c6360f8cfc0f01f0005000201"
                                                           "e2b1d6a10000000049454e44ae426082"));
    return s;
}
// Explicit lengths (20 and 14) keep the embedded zero bytes, which the plain const char*
// constructor would cut off.
const std::string kGif("GIF89a\x01\x00\x01\x00\x80\x00\x00\xff\xff\xff\x00\x00\x00;", 20);
const std::string kJpeg("\xFF\xD8\xFF\xE0\x00\x10JFIF\x00\xFF\xD9", 14);
// 62 bytes: two letters, then filler.
const std::string kBmp = "BM" + std::string(60, 'b');
// Six header bytes taken with an explicit length because they contain zeros, then 40 bytes of
// filler.
const std::string kIco = std::string("\0\0\1\0\1\0", 6) + std::string(40, 'i');

// Sets only the class, the name and the properties. Nothing here asks for the optional prefix
// byte.
IComponent record(std::string cls, std::string name, std::vector<IProp> props)
{
    IComponent c;
    c.className = std::move(cls);
    c.name = std::move(name);
    c.props = std::move(props);
    return c;
}

// Marks the record as carrying the optional prefix, with the given flags and child position, and
// returns the changed copy.
IComponent prefixed(IComponent c, std::uint8_t flags, std::int64_t childPos)
{
    c.hasPrefix = true;
    c.flags = flags;
    c.childPos = childPos;
    return c;
}

// Properties no launcher class has, one of every value type, as a newer writer might add them.
std::vector<IProp> futureProperties()
{
    // There are 21 entries, nested ones included. The first test expects each top-level name to be
    // reported as skipped under "LoginForm.", so an entry added here also adds an expected report
    // line.
    return {
        {"FutureList",
         vList({vInt8(1), vShortString("a"), vList({vInt16(2), vNil()}), vCollection({{{"P", vInt8(1)}}})})},
        {"FutureInt8", vInt8(-5)},
        {"FutureInt16", vInt16(300)},
        {"FutureInt32", vInt32(70000)},
        {"FutureExtended", vExtended(1.5)},
        {"FutureString", vShortString("abc")},
        {"FutureIdent", vIdent("clRed")},
        {"FutureFalse", vBool(false)},
        {"FutureTrue", vBool(true)},
        {"FutureBinary", vBinary(std::string("\0\xF0\x01", 3))},
        {"FutureSet", vSet({"akLeft", "akTop"})},
        {"FutureLString", vLongString(std::string(300, 'L'))},
        {"FutureNil", vNil()},
        {"FutureCollection", vCollection({{{"Path", vShortString("a")}, {"Inner", vList({})}}, {}})},
        {"FutureSingle", vSingle(2.5f)},
        {"FutureCurrency", vCurrency(32500)},
        {"FutureDate", vDate(45000.5)},
        {"FutureWide", vWide(u"中文")},
        {"FutureInt64", vInt64(5000000000LL)},
        {"FutureUtf8", vUtf8("Café")},
        {"FutureDouble", vDouble(0.1)},
    };
}

// 20 + 280 = 300 characters, more than 255, so the crafted tree stores it as a long string.
const std::string kLongUrl = "https://example.org/" + std::string(280, 'u');

// A launcher form as the independent writer makes it: known properties, some in other value types than our
// writer would choose, unknown properties of every value type and known properties with values of the
// wrong type.
IComponent craftedTree()
{
    // The unknown properties come first. The known block is inserted after the first ten of them,
    // which leaves ten before it and eleven after. The insert therefore needs at least ten entries
    // here.
    std::vector<IProp> formProps = futureProperties();
    // Several of these use value types that our writer would not pick, such as a wide Caption, an
    // Int8 Font.Height or an identifier for TransparentColorValue. The reader must accept them
    // anyway.
    const std::vector<IProp> known = {
        {"BorderStyle", vIdent("bsSingle")},
        {"Caption", vWide(u"传奇登录器")},
        {"ClientHeight", vInt(560)},
        {"ClientWidth", vInt(800)},
        {"Color", vInt(0x123456)},
        {"AlphaBlend", vBool(true)},
        {"AlphaBlendValue", vInt16(300)}, // out of range for a byte
        {"Tag", vInt64(5000000000LL)},    // out of range for an Integer
        {"TransparentColor", vBool(true)},
        {"TransparentColorValue", vIdent("clFuchsia")},
        {"Font.Name", vWide(u"微软雅黑")},
        {"Font.Height", vInt8(-14)},
        {"Font.Style", vSet({"fsBold", "fsItalic"})},
        {"Position", vIdent("poScreenCenter")},
        {"Icon.Data", vBinary(kIco)},
        {"EmbeddedFiles", vCollection({{{"Path", vShortString("data\\patch.pak")},
                                        {"Checksum", vInt32(1234567)},
                                        {"FileName", vUtf8("/srv/files/补丁.pak")},
                                        {"ZLib", vBool(true)},
                                        {"Replace", vBool(false)}},
                                       {{"Path", vWide(u"x.dll")},
                                        {"FileName", vLongString("/tmp/x.dll")},
                                        {"ZLib", vBool(false)},
                                        {"Replace", vBool(true)}}})},
    };
    // Unknown properties before, between and after the known ones.
    formProps.insert(formProps.begin() + 10, known.begin(), known.end());

    IComponent root = record("TuForm", "LoginForm", std::move(formProps));
    // The order matters: the first test compares the form's controls with these records by index.
    // StartBtn names Info, which is recorded after it, so references must resolve after all
    // children are read. MinBtn's child position 6 equals its zero-based index here.
    root.children = {
        record("TuImage", "Background",
               {{"Left", vInt(0)},
                {"Top", vInt(0)},
                {"Width", vInt(800)},
                {"Height", vInt(560)},
                {"Stretch", vIdent("True")},
                {"Picture.Data", vBinary(graphicData("TPngImage", png(), false))}}),
        record("TuImage", "Logo", {{"Picture.Data", vBinary(graphicData("TJPEGImage", kJpeg, true))}}),
        record("TuImage", "Anim", {{"Picture.Data", vBinary(graphicData("TGIFImage", kGif, false))}}),
        record("TuStartBtton", "StartBtn",
               {{"Left", vInt32(600)},
                {"Top", vInt64(480)},
                {"Width", vInt16(120)},
                {"Height", vInt8(40)},
                {"Cursor", vIdent("crHandPoint")},
                {"Hint", vLongString("Start the game")},
                {"CustomHint", vIdent("Info")}, // a component recorded further down
                {"Picture.Data", vBinary(png())},
                {"PictureHot.Data", vBinary(png() + "hot")},
                {"PictureDown.Data", vShortString("down")}, // wrong type
                {"Glow.Data", vBinary("x")}}),              // unknown object
        record("TuURLButton", "HomeBtn",
               {{"Tag", vInt32(70000)}, {"URL", vLongString(kLongUrl)}, {"URLKind", vIdent("ukPayPage")}}),
        record("TuCloseButton", "CloseBtn", {{"PictureDisabled.Data", vBinary(kGif)}}),
        // Records may carry the optional prefix byte, here with a child position that matches their place.
        prefixed(record("TuMinimizeButton", "MinBtn", {{"Left", vInt16(-300)}}), 2, 6),
        prefixed(record("TuConfigButton", "ConfigBtn", {{"Left", vInt8(3)}}), 0, 0),
        record("TuLable", "Title",
               {{"Left", vShortString("10")}, // wrong type
                {"Width", vBool(true)},       // wrong type
                {"Caption", vShortString("Hello Skin")},
                {"Font.Color", vIdent("clWhite")},
                {"Font.Shadow", vBool(true)}}), // unknown property of a known object
        record("TuInfLable", "Info",
               {{"Caption", vUtf8("正在更新")},
                {"Font.Style", vIdent("fsBold")},    // wrong type
                {"CustomHint", vIdent("Nowhere")}}), // unresolvable
        record("TuTreeView", "Servers", {{"Align", vIdent("alNowhere")}, {"Color", vIdent("clBlack")}}),
        record("TuServerCombobox", "ServerBox", {{"BevelKind", vIdent("bkFlat")}}),
        record("TuResolutionCombobox", "Resolution",
               {{"Style", vIdent("csDropDownList")},
                {"Ctl3D", vBool(false)},
                {"ItemIndex", vInt8(1)},
                {"Items", vCollection({})}, // wrong type
                {"Items.Strings", vList({vShortString("800x600"), vWide(u"1024x768")})},
                {"ButtonPicture.Data", vBinary(graphicData("TBitmap", kBmp, true))}}),
        record("TuWebBrowser", "News", {{"Align", vIdent("alBottom")}, {"TabStop", vBool(false)}}),
        record("TuCurProgressBar", "Cur",
               {{"BackgroundColor", vInt32(0x102030)}, {"Transparent", vBool(true)}, {"Style", vIdent("pbsCustom")}}),
        record("TuAllProgressBar", "All", {{"Style", vInt8(1)}}), // wrong type: an enumeration as a number
        record("TuIDEdit", "Account",
               {{"Text", vShortString("player1")}, {"TabStop", vBool(false)}, {"CustomHint", vShortString("Info")}}),
        record("TuPWEdit", "Password", {{"Text", vWide(u"")}}),
    };
    // Nothing random goes in, so every call builds an equal tree. The first test relies on this
    // when it calls the function a second time.
    return root;
}

} // namespace

TEST(SkinInterop, SkinFromTheIndependentWriterLoadsAndSkipsWhatItCannotUse)
{
    ReadReport report;
    std::unique_ptr<TuForm> form;
    // The crafted tree goes through the independent encoder and encryption, then into our loader.
    // ASSERT_NO_THROW stops the test before form is used if loading throws.
    ASSERT_NO_THROW(form = loadSkin(toQ(encryptSkin(encodeStream(craftedTree()))), &report));

    // Every unknown property and every value that does not fit, and nothing else, is reported.
    QStringList expected;
    // Each expected entry is "component.property". The report lines are matched only up to a
    // following colon, so the wording after the colon is free.
    for (const IProp &p : futureProperties())
        expected << QStringLiteral("LoginForm.") + QString::fromStdString(p.name);
    expected << QStringLiteral("LoginForm.AlphaBlendValue") << QStringLiteral("LoginForm.Tag")
             << QStringLiteral("LoginForm.EmbeddedFiles[0].Checksum") << QStringLiteral("StartBtn.PictureDown.Data")
             << QStringLiteral("StartBtn.Glow.Data") << QStringLiteral("Title.Left") << QStringLiteral("Title.Width")
             << QStringLiteral("Title.Font.Shadow") << QStringLiteral("Info.Font.Style")
             << QStringLiteral("Info.CustomHint") << QStringLiteral("Servers.Align")
             << QStringLiteral("Resolution.Items") << QStringLiteral("All.Style")
             << QStringLiteral("Account.CustomHint");
    // Works on a copy: each expected entry removes one matching line. Two expected entries with
    // the same name therefore need two report lines, and anything left over was skipped without
    // being expected.
    QStringList rest = report.skipped;
    for (const QString &e : expected) {
        const auto it =
            std::find_if(rest.begin(), rest.end(), [&](const QString &s) { return s.startsWith(e + u':'); });
        if (it == rest.end())
            ADD_FAILURE() << "not reported as skipped: " << e.toStdString();
        else
            rest.erase(it);
    }
    EXPECT_TRUE(rest.isEmpty()) << "skipped although usable:\n" << rest.join(u'\n').toStdString();

    // The form: known values arrive; the reader keeps the recorded position (only the writer centres).
    EXPECT_EQ(form->name(), QStringLiteral("LoginForm"));
    EXPECT_EQ(form->caption(), QStringLiteral("传奇登录器"));
    EXPECT_EQ(form->clientWidth(), 800);
    EXPECT_EQ(form->clientHeight(), 560);
    EXPECT_EQ(form->color(), 0x123456);
    EXPECT_EQ(form->borderStyle(), CustomForm::bsSingle);
    EXPECT_EQ(form->position(), CustomForm::poScreenCenter);
    EXPECT_TRUE(form->alphaBlend());
    // The Int16 value 300 does not fit a byte, so it is skipped and the value read stays 255.
    EXPECT_EQ(form->alphaBlendValue(), 255);
    // The Int64 5000000000 exceeds the Integer range, is skipped, and Tag stays 0.
    EXPECT_EQ(form->tag(), 0);
    EXPECT_TRUE(form->transparentColor());
    // The identifier clFuchsia is read as the number 0xFF00FF.
    EXPECT_EQ(form->transparentColorValue(), 0xFF00FF);
    EXPECT_EQ(form->font()->name(), QStringLiteral("微软雅黑"));
    // The Int8 value -14 is widened into the integer property.
    EXPECT_EQ(form->font()->height(), -14);
    EXPECT_EQ(form->font()->style(), Font::Bold | Font::Italic);
    EXPECT_EQ(form->icon()->data(), toQ(kIco));
    // Asserted so that item(0) and item(1) below exist. The first item keeps its other fields
    // although its Checksum field was reported as skipped.
    ASSERT_EQ(form->embeddedFiles()->count(), 2);
    const TEmbeddedFileItem *f0 = form->embeddedFiles()->item(0), *f1 = form->embeddedFiles()->item(1);
    EXPECT_EQ(f0->path(), QStringLiteral("data\\patch.pak"));
    // The UTF-8 value decodes to the non-Latin file name.
    EXPECT_EQ(f0->fileName(), QStringLiteral("/srv/files/补丁.pak"));
    EXPECT_TRUE(f0->zlib());
    EXPECT_FALSE(f0->replace());
    // The second item's path came as a wide string and its file name as a long string; both read
    // as the same kind of QString.
    EXPECT_EQ(f1->path(), QStringLiteral("x.dll"));
    EXPECT_EQ(f1->fileName(), QStringLiteral("/tmp/x.dll"));
    EXPECT_FALSE(f1->zlib());
    EXPECT_TRUE(f1->replace());

    // Child records become controls of the recorded classes, on the form, in the recorded stacking order.
    const IComponent tree = craftedTree();
    ASSERT_EQ(size_t(form->controlCount()), tree.children.size());
    for (size_t i = 0; i < tree.children.size(); ++i) {
        // Index i of controls() must hold the i-th child record, which checks the stacking order.
        const Control *c = form->controls()[i];
        EXPECT_EQ(c->name().toStdString(), tree.children[i].name);
        EXPECT_EQ(c->className().toStdString(), tree.children[i].className);
        EXPECT_EQ(c->owner(), form.get());
    }
    // Looks a component up by name and records a failure naming it when it is not found.
    auto get = [&](const char *name) {
        Component *c = form->findComponent(QString::fromLatin1(name));
        EXPECT_TRUE(c) << name;
        return c;
    };

    auto *bg = static_cast<TuImage *>(get("Background"));
    // All four bounds were given as integers, and their rectangle is (0, 0, 800, 560).
    EXPECT_EQ(bg->boundsRect(), QRect(0, 0, 800, 560));
    EXPECT_TRUE(bg->stretch());
    // The length-prefixed class name is split off, so graphicData holds only the PNG bytes.
    EXPECT_EQ(bg->picture()->graphicClass(), QStringLiteral("TPngImage"));
    EXPECT_EQ(bg->picture()->graphicData(), toQ(png()));
    // Unlike the GIF further down, a PNG does not set animate.
    EXPECT_FALSE(bg->animate());
    auto *logo = static_cast<TuImage *>(get("Logo"));
    EXPECT_EQ(logo->picture()->graphicClass(), QStringLiteral("TJPEGImage"));
    // The 4-byte length in front of the JPEG is consumed, not left in the data.
    EXPECT_EQ(logo->picture()->graphicData(), toQ(kJpeg));
    auto *anim = static_cast<TuImage *>(get("Anim"));
    EXPECT_EQ(anim->picture()->graphicClass(), QStringLiteral("TGIFImage"));
    EXPECT_EQ(anim->picture()->graphicData(), toQ(kGif));
    EXPECT_TRUE(anim->animate()); // a GIF animates once loaded

    auto *start = static_cast<TuStartBtton *>(get("StartBtn"));
    // Left, Top, Width and Height came as Int32, Int64, Int16 and Int8, and each one is accepted.
    EXPECT_EQ(start->boundsRect(), QRect(600, 480, 120, 40));
    // The identifier crHandPoint is read as -21, as this assertion requires.
    EXPECT_EQ(start->cursor(), -21);
    EXPECT_EQ(start->hint(), QStringLiteral("Start the game"));
    // Resolves to Info, a component recorded after StartBtn.
    EXPECT_EQ(start->property(QStringLiteral("CustomHint")).toObject(), get("Info"));
    // Button pictures hold raw bytes with no class-name prefix, unlike TuImage pictures.
    EXPECT_EQ(start->picture()->data(), toQ(png()));
    EXPECT_EQ(start->pictureHot()->data(), toQ(png() + "hot"));
    // The short-string value was skipped, so the picture stays empty. PictureDisabled was never
    // recorded and is empty too.
    EXPECT_TRUE(start->pictureDown()->isEmpty());
    EXPECT_TRUE(start->pictureDisabled()->isEmpty());

    auto *home = static_cast<TuURLButton *>(get("HomeBtn"));
    EXPECT_EQ(home->url(), QString::fromStdString(kLongUrl));
    EXPECT_EQ(home->urlKind(), TuURLButton::ukPayPage);
    EXPECT_EQ(home->tag(), 70000);
    EXPECT_EQ(static_cast<TuCloseButton *>(get("CloseBtn"))->pictureDisabled()->data(), toQ(kGif));
    // A negative Int16 value is accepted, and this record carried the prefix byte.
    EXPECT_EQ(static_cast<Control *>(get("MinBtn"))->left(), -300);
    EXPECT_EQ(static_cast<Control *>(get("ConfigBtn"))->left(), 3);

    auto *title = static_cast<TuLable *>(get("Title"));
    EXPECT_EQ(title->caption(), QStringLiteral("Hello Skin"));
    // The short string "10" is not converted to a number; Left stays 0.
    EXPECT_EQ(title->left(), 0);
    EXPECT_EQ(title->width(), 65); // the construction default survives the value of the wrong type
    // The identifier clWhite is read as 0xFFFFFF.
    EXPECT_EQ(title->font()->color(), 0xFFFFFF);
    auto *info = static_cast<TuInfLable *>(get("Info"));
    EXPECT_EQ(info->caption(), QStringLiteral("正在更新"));
    // "Nowhere" names no component, so the reference stays null and is reported.
    EXPECT_EQ(info->property(QStringLiteral("CustomHint")).toObject(), nullptr);

    auto *servers = static_cast<TuTreeView *>(get("Servers"));
    // The identifier clBlack is read as 0. The unknown alignment alNowhere leaves align at 0.
    EXPECT_EQ(servers->color(), 0);
    EXPECT_EQ(servers->align(), 0);
    // enumName turns the stored value back into its identifier to check it.
    EXPECT_EQ(types::TBevelKind()->enumName(static_cast<TuServerCombobox *>(get("ServerBox"))->bevelKind()),
              QStringLiteral("bkFlat"));

    auto *res = static_cast<TuResolutionCombobox *>(get("Resolution"));
    EXPECT_EQ(types::TComboBoxStyle()->enumName(res->style()), QStringLiteral("csDropDownList"));
    EXPECT_FALSE(res->ctl3D());
    EXPECT_EQ(res->itemIndex(), 1);
    // Short and wide list entries both arrive as plain strings. The wrongly typed "Items"
    // collection is skipped without touching the strings.
    EXPECT_EQ(res->items()->strings(), QStringList({QStringLiteral("800x600"), QStringLiteral("1024x768")}));
    EXPECT_EQ(res->buttonPicture()->graphicClass(), QStringLiteral("TBitmap"));
    EXPECT_EQ(res->buttonPicture()->graphicData(), toQ(kBmp));

    auto *news = static_cast<TuWebBrowser *>(get("News"));
    EXPECT_EQ(types::TAlign()->enumName(news->align()), QStringLiteral("alBottom"));
    EXPECT_FALSE(news->tabStop());

    auto *cur = static_cast<TuCurProgressBar *>(get("Cur"));
    EXPECT_EQ(cur->backgroundColor(), 0x102030);
    EXPECT_TRUE(cur->transparent());
    EXPECT_EQ(cur->style(), TuProgressBar::pbsCustom);
    // The enumeration given as Int8 1 is rejected, so Style keeps pbsGreen.
    EXPECT_EQ(static_cast<TuAllProgressBar *>(get("All"))->style(), TuProgressBar::pbsGreen);

    auto *account = static_cast<TuIDEdit *>(get("Account"));
    EXPECT_EQ(account->text(), QStringLiteral("player1"));
    EXPECT_FALSE(account->tabStop());
    // A reference written as a short string, not an identifier, is rejected and stays null.
    EXPECT_EQ(account->property(QStringLiteral("CustomHint")).toObject(), nullptr);
    auto *password = static_cast<TuPWEdit *>(get("Password"));
    EXPECT_TRUE(password->text().isEmpty());
    // The stream has no password character, so this value comes from construction alone.
    EXPECT_EQ(password->passwordChar(), QChar(u'*'));
}

namespace {

// A form with one of every launcher class and values chosen to show each writer rule.
std::unique_ptr<TuForm> everyClassForm()
{
    // Registers the launcher classes before any form or control is created in this function.
    registerLauncherClasses();
    auto form = newLauncherForm();
    form->setCaption(QStringLiteral("传奇登录器"));
    form->setClientWidth(800);
    form->setClientHeight(560);
    form->setColor(0x123456);
    form->setProperty(QStringLiteral("AlphaBlend"), true);
    // 200 does not fit a signed byte (range -128 to 127). The second test therefore expects it
    // written as Int16.
    form->setProperty(QStringLiteral("AlphaBlendValue"), 200);
    form->setProperty(QStringLiteral("TransparentColor"), true);
    form->setProperty(QStringLiteral("TransparentColorValue"), 0xFF00FF);
    // The second test finds poDesktopCenter in the saved file although poScreenCenter is set here,
    // because the writer centres every saved skin on the desktop.
    form->setPosition(CustomForm::poScreenCenter);
    form->icon()->setData(toQ(kIco));
    form->font()->setName(QStringLiteral("微软雅黑"));
    form->font()->setHeight(-14);
    // The second test expects this as the set {fsBold, fsUnderline}.
    form->font()->setStyle(Font::Bold | Font::Underline);

    // Three items. The first has Replace false and the second ZLib false, and both false flags are
    // still written. The second test expects the blank third item's texts as empty wide strings.
    auto *item = form->embeddedFiles()->add();
    item->setPath(QStringLiteral("data\\patch.pak"));
    item->setFileName(QStringLiteral("/srv/files/补丁.pak"));
    item->setZLib(true);
    auto *item2 = form->embeddedFiles()->add();
    item2->setPath(QStringLiteral("x.dll"));
    item2->setFileName(QStringLiteral("/tmp/x.dll"));
    item2->setReplace(true);
    form->embeddedFiles()->add(); // blank: its texts and flags are still written

    // Sets the name and makes the form the parent, which adds the control to the stacking order.
    // It returns the control so calls can be chained.
    auto place = [&](Control *c, const char *name) {
        c->setName(QString::fromLatin1(name));
        c->setParent(form.get());
        return c;
    };
    // Constructed with the form as owner. The first test checks this owner on controls that were
    // loaded.
    auto *bg = new TuImage(form.get());
    place(bg, "Background")->setBounds(0, 0, 800, 560);
    bg->picture()->setGraphic(QStringLiteral("TPngImage"), toQ(png()));
    // Written as the Boolean true, not as the identifier "True" that the crafted tree used.
    bg->setProperty(QStringLiteral("Stretch"), true);

    auto *start = new TuStartBtton(form.get());
    place(start, "StartBtn")->setBounds(600, 480, 120, 40);
    start->picture()->setData(toQ(png()));
    start->pictureHot()->setData(toQ(png() + "hot"));
    start->pictureDown()->setData(QByteArray("GIF89a-down"));
    // The non-Latin hint is expected as a wide string.
    start->setProperty(QStringLiteral("Hint"), QStringLiteral("开始游戏"));
    // -21 is expected to be written as the identifier crHandPoint.
    start->setProperty(QStringLiteral("Cursor"), -21);

    auto *home = new TuURLButton(form.get());
    // 70000 is above the Int16 maximum of 32767, so Tag is expected as Int32. URLKind stays
    // ukCustom but is still written.
    place(home, "HomeBtn")->setProperty(QStringLiteral("URL"), QStringLiteral("https://example.org/"));
    home->setProperty(QStringLiteral("Tag"), 70000);
    auto *pay = new TuURLButton(form.get());
    // Only URLKind is set, so PayBtn is expected to have no URL property at all.
    place(pay, "PayBtn")->setProperty(QStringLiteral("URLKind"), int(TuURLButton::ukPayPage));

    auto *title = new TuLable(form.get());
    place(title, "Title");
    title->setCaption(QStringLiteral("Hello"));
    title->font()->setColor(0xFFFFFF);
    auto *info = new TuInfLable(form.get());
    place(info, "Info");
    info->setCaption(QStringLiteral("正在更新"));
    // 255 characters still fit a short string, while 256 need a long string. These two captions
    // test that edge.
    static_cast<TuLable *>(place(new TuLable(form.get()), "Short255"))->setCaption(QString(255, u's'));
    static_cast<TuLable *>(place(new TuLable(form.get()), "Long256"))->setCaption(QString(256, u'l'));

    auto *tree = new TuTreeView(form.get());
    place(tree, "Servers");
    // Colour 0 is expected to be written as the identifier clBlack.
    tree->setColor(0);
    // Left at its defaults. The second test lists properties of this record that must not be
    // written.
    place(new TuServerCombobox(form.get()), "ServerBox");

    auto *rc = new TuResolutionCombobox(form.get());
    place(rc, "Resolution");
    rc->setCtl3D(false);
    rc->items()->setStrings({QStringLiteral("800x600"), QStringLiteral("1024x768")});
    rc->setProperty(QStringLiteral("ItemIndex"), 1);
    rc->buttonPicture()->setGraphic(QStringLiteral("TBitmap"), toQ(kBmp));

    place(new TuWebBrowser(form.get()), "News");
    auto *cur = new TuCurProgressBar(form.get());
    // Only Style is set, yet the expected values include BackgroundColor clWhite and Transparent
    // false.
    place(cur, "Cur")->setProperty(QStringLiteral("Style"), int(TuProgressBar::pbsCustom));
    auto *all = new TuAllProgressBar(form.get());
    place(all, "All")->setProperty(QStringLiteral("Transparent"), true);

    auto *id = new TuIDEdit(form.get());
    place(id, "Account");
    id->setText(QStringLiteral("player1"));
    place(new TuPWEdit(form.get()), "Password");

    // The host buttons; hints at the edges of the text rule.
    const QString hints[] = {QStringLiteral("Ab中"), QStringLiteral("A中"), QStringLiteral("x😀"), QString()};
    Control *buttons[] = {new TuMinimizeButton(form.get()),   new TuCloseButton(form.get()),
                          new TuConfigButton(form.get()),     new TuRegisterButton(form.get()),
                          new TuChangePassButton(form.get()), new TuGetBackPassButton(form.get()),
                          new TuRepairButton(form.get()),     new TuResolutionButton(form.get())};
    // Names the buttons Btn1 to Btn8 and sets their lefts to 0, 10, …, 70. Only the first four get
    // hints.
    for (int n = 0; n < 8; ++n) {
        buttons[n]->setName(QStringLiteral("Btn%1").arg(n + 1));
        buttons[n]->setParent(form.get());
        buttons[n]->setBounds(10 * n, 20, 30, 30);
        if (n < 4)
            buttons[n]->setProperty(QStringLiteral("Hint"), hints[n]);
    }
    // Set after Info has its name, so the reference is expected as the identifier "Info". Info's
    // own CustomHint is written as nil.
    start->setProperty(QStringLiteral("CustomHint"), Value(static_cast<Persistent *>(info)));
    return form;
}

bool isText(std::uint8_t t)
{
    // The four value types that can carry text.
    return t == tString || t == tLString || t == tWString || t == tUtf8String;
}
std::string textOf(const IValue &v)
{
    // Wide text is converted to UTF-8 so that every text is compared as UTF-8 bytes.
    return v.type == tWString ? utf16ToUtf8(v.wide) : v.bytes;
}

// Rules that hold for every value our writer produces, wherever it stands.
void checkWriterRules(const std::string &where, const std::string &name, const IValue &v,
                      const std::set<std::string> &componentNames)
{
    // Gives each failure message the component, the property and its value as text.
    const std::string at = where + "." + name + " = " + toText(v);
    if (v.type == tInt8 || v.type == tInt16 || v.type == tInt32 || v.type == tInt64) {
        // vInt picks the type the reference expects for the number. For example, 800 gives Int16,
        // so 800 stored as Int32 fails here.
        EXPECT_EQ(int(v.type), int(vInt(v.i).type)) << "integer not in its smallest type: " << at;
    }
    if (isText(v.type)) {
        // vStr re-encodes the text by the rule, so the type and the bytes must both match.
        EXPECT_EQ(v, vStr(textOf(v))) << "text not written by the text rule: " << at;
    }
    if (v.type == tIdent) {
        EXPECT_TRUE(v.bytes != "True" && v.bytes != "False") << "Boolean written as an identifier: " << at;
    }
    // Progress bar colours must not appear at all, under any value type.
    EXPECT_FALSE(name == "Colors" || name.rfind("Colors.", 0) == 0) << "progress bar colours written: " << at;
    if (name.size() > 5 && name.compare(name.size() - 5, 5, ".Data") == 0) {
        // Pictures without data are left out entirely, so any ".Data" that is present must hold
        // bytes.
        EXPECT_TRUE(v.type == tBinary && !v.bytes.empty()) << "picture data must be non-empty binary: " << at;
    }
    if (name == "CustomHint" || name == "PopupMenu") {
        // A reference must be nil or the name of a component in this stream.
        EXPECT_TRUE(v.type == tNil || (v.type == tIdent && componentNames.count(v.bytes)))
            << "reference neither nil nor a component name: " << at;
    }
    if (v.type == tList) {
        EXPECT_EQ(name, "Items.Strings") << "list outside a string list: " << at;
    }
    // List elements are checked under the name with "[]" appended. A list nested in a list
    // therefore also fails the list rule. Collection items carry their index in the path.
    for (const IValue &e : v.list)
        checkWriterRules(where, name + "[]", e, componentNames);
    for (size_t i = 0; i < v.items.size(); ++i)
        for (const IProp &p : v.items[i])
            checkWriterRules(where + "." + name + "[" + std::to_string(i) + "]", p.name, p.value, componentNames);
}

// Position of a property in a record, or -1.
int indexOf(const IComponent &c, const std::string &name)
{
    // Returns the first match by a linear search.
    for (size_t i = 0; i < c.props.size(); ++i)
        if (c.props[i].name == name)
            return int(i);
    return -1;
}

} // namespace

TEST(SkinInterop, IndependentReaderFindsTheTreeTheWriterRulesRequire)
{
    auto form = everyClassForm();
    // The complete saved file: encrypted, compressed component stream.
    const QByteArray file = skinBytes(*form);
    IComponent root;
    // The independent side undoes the cipher and compression, then parses the tree.
    ASSERT_NO_THROW(root = decodeStream(decryptSkin(toStd(file))));

    EXPECT_EQ(root.className, "TuForm");
    EXPECT_EQ(root.name, "LoginForm");
    // Child records: the controls in stacking order, every launcher class present, no prefix bytes.
    ASSERT_EQ(root.children.size(), size_t(form->controlCount()));
    std::set<std::string> classes, names{"LoginForm"};
    for (size_t i = 0; i < root.children.size(); ++i) {
        const IComponent &c = root.children[i];
        EXPECT_EQ(c.name, form->controls()[i]->name().toStdString());
        EXPECT_EQ(c.className, form->controls()[i]->className().toStdString());
        // Controls sit directly on the form, so no child record has children.
        EXPECT_TRUE(c.children.empty()) << c.name;
        classes.insert(c.className);
        names.insert(c.name);
    }
    // Every class in the launcher palette must appear at least once.
    for (const PaletteEntry &e : launcherPalette())
        EXPECT_TRUE(classes.count(e.cls->name.toStdString())) << e.cls->name.toStdString();

    // The root and every child record. The root is skipped for the common-property checks below.
    std::vector<const IComponent *> records{&root};
    for (const IComponent &c : root.children)
        records.push_back(&c);
    for (const IComponent *c : records) {
        EXPECT_FALSE(c->hasPrefix) << c->name;
        for (const IProp &p : c->props)
            checkWriterRules(c->name, p.name, p.value, names);
        if (c == &root)
            continue;
        // Common properties: the bounds have no default and come first, in declaration order; the
        // defaulted ones are left out at their defaults.
        int last = -1;
        // last starts at -1 and a missing property gives -1, which is not greater. So all five
        // must be present, in strictly increasing positions.
        for (const char *p : {"Left", "Top", "Width", "Height", "CustomHint"}) {
            const int at = indexOf(*c, p);
            EXPECT_GT(at, last) << c->name << "." << p;
            last = at;
        }
        for (const char *p : {"AlignWithMargins", "HelpType", "HelpContext", "ParentCustomHint", "Margins.Left",
                              "Margins.Top", "Margins.Right", "Margins.Bottom"})
            EXPECT_EQ(indexOf(*c, p), -1) << c->name << "." << p;
        // Only HomeBtn sets Tag and only StartBtn sets Cursor. Every other record must leave both
        // out.
        if (c->name != "HomeBtn") {
            EXPECT_EQ(indexOf(*c, "Tag"), -1) << c->name;
        }
        if (c->name != "StartBtn") {
            EXPECT_EQ(indexOf(*c, "Cursor"), -1) << c->name;
        }
    }

    struct Expect {
        const char *component, *property;
        IValue value;
    };
    // Values are compared with their types, so for example ClientWidth must be exactly Int16 800,
    // not just the number 800.
    const Expect present[] = {
        {"LoginForm", "Caption", vWide(u"传奇登录器")},
        {"LoginForm", "ClientWidth", vInt16(800)},
        {"LoginForm", "ClientHeight", vInt16(560)},
        {"LoginForm", "Color", vInt32(0x123456)},
        {"LoginForm", "AlphaBlend", vBool(true)},
        {"LoginForm", "AlphaBlendValue", vInt16(200)},
        {"LoginForm", "TransparentColor", vBool(true)},
        {"LoginForm", "TransparentColorValue", vIdent("clFuchsia")},
        {"LoginForm", "BorderStyle", vIdent("bsNone")},
        {"LoginForm", "Position", vIdent("poDesktopCenter")},
        {"LoginForm", "Font.Name", vWide(u"微软雅黑")},
        {"LoginForm", "Font.Height", vInt8(-14)},
        {"LoginForm", "Font.Style", vSet({"fsBold", "fsUnderline"})},
        {"LoginForm", "Icon.Data", vBinary(kIco)},
        {"LoginForm", "EmbeddedFiles",
         vCollection(
             {{{"Path", vShortString("data\\patch.pak")},
               {"FileName", vUtf8("/srv/files/补丁.pak")},
               {"ZLib", vBool(true)},
               {"Replace", vBool(false)}},
              {{"Path", vShortString("x.dll")},
               {"FileName", vShortString("/tmp/x.dll")},
               {"ZLib", vBool(false)},
               {"Replace", vBool(true)}},
              {{"Path", vWide(u"")}, {"FileName", vWide(u"")}, {"ZLib", vBool(false)}, {"Replace", vBool(false)}}})},
        {"Background", "Left", vInt8(0)},
        {"Background", "Width", vInt16(800)},
        {"Background", "Stretch", vBool(true)},
        {"Background", "Picture.Data", vBinary(graphicData("TPngImage", png(), false))},
        {"StartBtn", "Left", vInt16(600)},
        {"StartBtn", "Height", vInt8(40)},
        {"StartBtn", "Cursor", vIdent("crHandPoint")},
        {"StartBtn", "Hint", vWide(u"开始游戏")},
        {"StartBtn", "CustomHint", vIdent("Info")},
        {"StartBtn", "Picture.Data", vBinary(png())},
        {"StartBtn", "PictureHot.Data", vBinary(png() + "hot")},
        {"StartBtn", "PictureDown.Data", vBinary("GIF89a-down")},
        {"HomeBtn", "Tag", vInt32(70000)},
        {"HomeBtn", "URL", vShortString("https://example.org/")},
        {"HomeBtn", "URLKind", vIdent("ukCustom")}, // no default: written although ukCustom
        {"PayBtn", "URLKind", vIdent("ukPayPage")},
        {"Title", "Caption", vShortString("Hello")},
        {"Title", "Font.Color", vIdent("clWhite")},
        {"Info", "Caption", vWide(u"正在更新")},
        {"Info", "CustomHint", vNil()},
        {"Short255", "Caption", vShortString(std::string(255, 's'))},
        {"Long256", "Caption", vLongString(std::string(256, 'l'))},
        {"Btn1", "Hint", vUtf8("Ab中")},
        {"Btn2", "Hint", vWide(u"A中")},
        {"Btn3", "Hint", vUtf8("x😀")},
        {"Servers", "Color", vIdent("clBlack")},
        {"Resolution", "Style", vIdent("csOwnerDrawVariable")},
        {"Resolution", "Ctl3D", vBool(false)},
        {"Resolution", "ItemIndex", vInt8(1)},
        {"Resolution", "Items.Strings", vList({vShortString("800x600"), vShortString("1024x768")})},
        {"Resolution", "ButtonPicture.Data", vBinary(graphicData("TBitmap", kBmp, true))},
        {"Cur", "BackgroundColor", vIdent("clWhite")},
        {"Cur", "Transparent", vBool(false)},
        {"Cur", "Style", vIdent("pbsCustom")},
        {"All", "Transparent", vBool(true)},
        {"All", "Style", vIdent("pbsGreen")},
        {"Account", "Text", vShortString("player1")},
        {"Password", "Text", vWide(u"")},
    };
    for (const Expect &e : present) {
        // The root is matched by name; other names are looked up among the child records.
        const IComponent *c = e.component == root.name ? &root : findChild(root, e.component);
        ASSERT_TRUE(c) << e.component;
        const IProp *p = findProp(*c, e.property);
        // Prints the whole record so the failure shows what was written instead, then goes on to
        // the next expectation.
        if (!p) {
            ADD_FAILURE() << "missing " << e.component << "." << e.property << "\n" << toText(*c);
            continue;
        }
        EXPECT_EQ(p->value, e.value) << e.component << "." << e.property << " is " << toText(p->value) << ", expected "
                                     << toText(e.value);
    }

    // Each of these is at its default in everyClassForm and must not be written.
    const std::pair<const char *, const char *> absent[] = {
        {"LoginForm", "Tag"},
        {"StartBtn", "PictureDisabled.Data"},
        {"PayBtn", "URL"},
        {"Btn4", "Hint"},
        {"Account", "TabStop"},
        {"Password", "TabStop"},
        {"Servers", "Align"},
        {"Servers", "TabOrder"},
        {"ServerBox", "Align"},
        {"ServerBox", "BevelInner"},
        {"ServerBox", "BevelKind"},
        {"ServerBox", "BevelOuter"},
        {"ServerBox", "Color"},
        {"ServerBox", "TabOrder"},
        {"Resolution", "DropDownCount"},
    };
    for (const auto &[component, property] : absent) {
        const IComponent *c = component == root.name ? &root : findChild(root, component);
        ASSERT_TRUE(c) << component;
        EXPECT_FALSE(findProp(*c, property)) << component << "." << property << " written at its default";
    }

    // Declaration order, base class first.
    for (const char *bar : {"Cur", "All"}) {
        // Base class properties come first: CustomHint, then BackgroundColor, Transparent and
        // Style.
        const IComponent &c = *findChild(root, bar);
        EXPECT_LT(indexOf(c, "CustomHint"), indexOf(c, "BackgroundColor")) << bar;
        EXPECT_LT(indexOf(c, "BackgroundColor"), indexOf(c, "Transparent")) << bar;
        EXPECT_LT(indexOf(c, "Transparent"), indexOf(c, "Style")) << bar;
    }
    // The same ordering applies to the URL button: common properties first, then URL, then
    // URLKind.
    const IComponent &homeRec = *findChild(root, "HomeBtn");
    EXPECT_LT(indexOf(homeRec, "CustomHint"), indexOf(homeRec, "URL"));
    EXPECT_LT(indexOf(homeRec, "URL"), indexOf(homeRec, "URLKind"));
}

TEST(SkinInterop, BothSidesProduceTheSameBytesWhereTheyAreDetermined)
{
    // Both sides must use the same password, or none of the byte comparisons below could match.
    EXPECT_EQ(keys::skinPassword().toStdU16String(), skinPassword());

    auto rich = everyClassForm();
    auto bare = newLauncherForm();
    struct Case {
        const char *what;
        std::string stream;
    };
    // Streams from our writer for a full and an empty form, plus one from the independent encoder.
    const Case cases[] = {
        {"every class", toStd(writeComponentStream(*rich))},
        {"bare form", toStd(writeComponentStream(*bare))},
        {"independently written", encodeStream(craftedTree())},
    };
    for (const Case &c : cases) {
        // The tree read back by the independent reader is written to the very same bytes.
        EXPECT_EQ(encodeStream(decodeStream(c.stream)), c.stream) << c.what;

        // All three layers agree byte for byte once the random IV is the same.
        const QByteArray ours = encodeSkinLayers(toQ(c.stream));
        // Asserted so that left(8) takes a full IV.
        ASSERT_GE(ours.size(), 8) << c.what;
        const std::string iv = toStd(ours.left(8));
        EXPECT_EQ(bfEncryptWithIv(indep::zlibCompress(c.stream), skinPassword(), iv), toStd(ours)) << c.what;
        // Each side must also decrypt what the other encrypted.
        EXPECT_EQ(decryptSkin(toStd(ours)), c.stream) << c.what;
        EXPECT_EQ(decodeSkinLayers(toQ(encryptSkin(c.stream))), toQ(c.stream)) << c.what;
    }

    // The whole skin file as saved (every saved skin opens centred on the desktop).
    rich->setPosition(CustomForm::poDesktopCenter);
    const QByteArray file = skinBytes(*rich);
    const std::string stream = decryptSkin(toStd(file));
    EXPECT_EQ(toQ(stream), writeComponentStream(*rich));
    // The sizes match even though the independent encryption uses its own random IV.
    EXPECT_EQ(encryptSkin(stream).size(), size_t(file.size()));
    // With the file's own IV, the independent layers rebuild the saved file byte for byte.
    EXPECT_EQ(bfEncryptWithIv(indep::zlibCompress(stream), skinPassword(), toStd(file.left(8))), toStd(file));
}
