// Writes the seed inputs of the fuzz targets: streams of real launcher forms, their text forms and a few
// edge cases the mutator would take long to reach. Usage: fuzz_make_seeds CORPUS_DIR
// (the folder that holds stream_reader_fuzz/ and text_form_fuzz/).
#include "designimport/pngcodec.h"
#include "framework/componentstream.h"
#include "framework/error.h"
#include "framework/textform.h"
#include "skin/launcherclasses.h"
#include "skin/launchercontrols.h"
#include "skin/launcherform.h"

#include "designfiles.h"

#include <QDir>
#include <QFile>

#include <cstdio>

using namespace vorn;

namespace {

const QByteArray kPng = QByteArray::fromHex("89504e470d0a1a0a0000000d4948445200000001000000010806000000"
                                            "1f15c4890000000d49444154789c6360f8cfc0f01f0005000201"
                                            "e2b1d6a10000000049454e44ae426082");

// Creates a component of class T on the form and names it. The form is both the constructor
// argument and the parent, so the component is listed in form->components() and counts as a
// top-level control in the filter in main.
template <class T> T *place(TuForm &form, const char *name)
{
    auto *c = new T(&form);
    c->setName(QString::fromLatin1(name));
    c->setParent(&form);
    return c;
}

// One component of every launcher class, pictures of every kind, an embedded-file collection, a string
// list, a reference and non-default values of the common types.
std::unique_ptr<TuForm> richForm()
{
    // Starts from the form newLauncherForm builds and changes values away from their defaults, so
    // the stream carries more than a fresh form does.
    auto form = newLauncherForm();
    form->setCaption(QStringLiteral("传奇登录器"));
    form->setClientWidth(800);
    form->setClientHeight(560);
    form->setProperty(QStringLiteral("AlphaBlend"), true);
    form->setProperty(QStringLiteral("AlphaBlendValue"), 200);
    form->icon()->setData(QByteArray("\0\0\1\0\1\0", 6) + QByteArray(8, 'i'));
    form->font()->setName(QStringLiteral("微软雅黑"));
    form->font()->setHeight(-14);
    form->font()->setStyle(Font::Bold | Font::Underline);
    // add() returns the new collection item; its path, file name and zlib flag are set here so
    // that the embedded-file collection in the stream holds one non-default item.
    auto *item = form->embeddedFiles()->add();
    item->setPath(QStringLiteral("data\\patch.pak"));
    item->setFileName(QStringLiteral("/srv/补丁.pak"));
    item->setZLib(true);

    // Two kinds of graphic: a PNG picture under its class name and a short bitmap-like payload
    // under "TBitmap".
    place<TuImage>(*form, "Background")->picture()->setGraphic(QStringLiteral("TPngImage"), kPng);
    place<TuImage>(*form, "Logo")
        ->picture()
        ->setGraphic(QStringLiteral("TBitmap"), QByteArray("BM") + QByteArray(14, 'b'));
    // The start button gets data in two of its picture slots and none in the other two, so both
    // filled and empty button pictures reach the stream.
    auto *start = place<TuStartBtton>(*form, "StartBtn");
    start->setBounds(600, 480, 120, 40);
    start->picture()->setData(kPng);
    start->pictureDown()->setData(QByteArray("GIF89a-down"));
    start->setProperty(QStringLiteral("Hint"), QStringLiteral("开始游戏"));
    start->setProperty(QStringLiteral("Cursor"), -21);
    place<TuURLButton>(*form, "Home")->setProperty(QStringLiteral("URL"), QStringLiteral("https://example.org/"));
    place<TuMinimizeButton>(*form, "Min");
    place<TuCloseButton>(*form, "Close");
    place<TuConfigButton>(*form, "Config");
    // A caption holding a quote and CR LF, so the text form must escape both.
    place<TuLable>(*form, "Title")->setCaption(QStringLiteral("Hello 'quoted'\r\n"));
    auto *info = place<TuInfLable>(*form, "Info");
    info->setCaption(QStringLiteral("正在更新"));
    place<TuTreeView>(*form, "Servers")->setColor(0);
    place<TuServerCombobox>(*form, "ServerBox");
    auto *rc = place<TuResolutionCombobox>(*form, "Resolution");
    rc->items()->setStrings({QStringLiteral("800x600"), QStringLiteral("1024x768")});
    rc->setProperty(QStringLiteral("ItemIndex"), 1);
    place<TuWebBrowser>(*form, "News");
    place<TuCurProgressBar>(*form, "Cur")->setProperty(QStringLiteral("Style"), 3);
    place<TuAllProgressBar>(*form, "All");
    place<TuIDEdit>(*form, "Account")->setText(QStringLiteral("player1"));
    place<TuPWEdit>(*form, "Password");
    start->setProperty(QStringLiteral("CustomHint"), Value(static_cast<Persistent *>(info)));
    return form;
}

// Every value type of the stream, unknown properties, item indexes, child flags and positions, under the
// launcher form's class so the reader goes past the root record.
const char *const kEveryValueType =
    "object LoginForm: TuForm\n"
    "  I8 = -5\n  I16 = 300\n  I32 = 70000\n  I64 = 5000000000\n"
    "  E = 1.5\n  S = 2.5S\n  C = 3.25C\n  D = 4.5D\n  F = 0.1F\n  Nan = NAN\n  Inf = -INF\n"
    "  Txt = 'it''s'#13#10'x'\n  W = '中'\n  Id = clRed\n  T = True\n  N = nil\n"
    "  B = {\n    00FF10}\n  St = [akLeft, akTop]\n  L = (\n    1\n    'a'\n    (\n      2))\n"
    "  Co = <\n    item [3]\n      P = 1\n    end>\n"
    "  Caption = 12\n  Font.Style = [fsBold, fsNoSuch]\n  Color = clNoSuchColor\n"
    "  EmbeddedFiles = <\n    item\n      Path = 'a'\n      Bad = (1)\n    end\n    item\n    end>\n"
    "  inherited B: TuStartBtton [2]\n"
    "    Picture.Data = {\n      89504E47}\n"
    "    CustomHint = Nowhere\n"
    "  end\n"
    "  inline C: TuImage\n"
    "    Picture.Data = {\n      0754426974\n      6D617004000000424D0000}\n"
    "  end\n"
    "end\n";

// Labels inside labels, `depth` levels below the form: at the reader's nesting bound and past it.
QByteArray nestedStream(int depth)
{
    // The length is given explicitly because the literal holds a zero byte, which would end a
    // plain C-string copy. The sum is 4 for the signature, 7 for "TuForm" with its length byte, 10
    // for "LoginForm" with its length byte, and 1 zero byte: 22 in all.
    QByteArray s("TPF0\x06TuForm\x09LoginForm\0", 4 + 7 + 10 + 1);
    for (int i = 0; i < depth; ++i)
        s += QByteArray("\x07TuLable\0\0", 10);
    // One zero byte per label plus one for the form. This matches the depth + 1 "end" lines that
    // nestedText writes for the same depth.
    return s + QByteArray(depth + 1, '\0');
}

QString nestedText(int depth)
{
    QString text = QStringLiteral("object LoginForm: TuForm\n");
    for (int i = 0; i < depth; ++i)
        text += QStringLiteral("object TuLable\n");
    for (int i = 0; i <= depth; ++i)
        text += QStringLiteral("end\n");
    return text;
}

void save(const QString &dir, const QString &name, const QByteArray &bytes)
{
    // Creates the target folder on each call, so seeds can be written into folders that do not
    // exist yet.
    QDir().mkpath(dir);
    QFile file(dir + u'/' + name);
    // A short write counts as a failure too, not only a failed open; the Error ends main with exit
    // code 1.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        throw Error(QStringLiteral("cannot write %1").arg(file.fileName()));
}

// The shapes that broke the import: coordinates at the ends of the integer range, layers that share one
// member (deflated from little to much), layers that keep no data, pictures that are only a PNG header.
void saveCraftedDesignSeeds(const QString &psd, const QString &ora)
{
    using vorn::testfiles::RawLayer;
    // Deflates 65,536 zero bytes at level 9 into a buffer sized by compressBound. compress2
    // updates n to the real length, and left(n) keeps only those bytes before the two-byte hex
    // prefix is added.
    const QByteArray packedChannel = [] {
        const QByteArray zeros(256 * 256, '\0');
        QByteArray out(qsizetype(compressBound(uLong(zeros.size()))), Qt::Uninitialized);
        uLongf n = uLongf(out.size());
        compress2(reinterpret_cast<Bytef *>(out.data()), &n, reinterpret_cast<const Bytef *>(zeros.constData()),
                  uLong(zeros.size()), 9);
        return QByteArray::fromHex("0002") + out.left(qsizetype(n));
    }();
    // Each of the 300 default layers spans 8192 × 8192 = 67,108,864 pixels. That is already twice
    // kDesignWork (2^25 = 33,554,432) from design_fuzz.h, so a bounded run stops counting work
    // early. The first layer is then replaced by one 256 × 256 layer that carries two packed
    // channels.
    std::vector<RawLayer> empty(300, RawLayer{{0, 0, 8192, 8192}, {}});
    empty[0] = RawLayer{{0, 0, 256, 256}, {{-1, packedChannel}, {0, packedChannel}}};
    save(psd, QStringLiteral("empty-layers.psd"), vorn::testfiles::makeRawPsd(16, 12, empty));
    // INT_MIN is written as -2147483647 - 1 because the literal 2147483648 does not fit in an int,
    // so -2147483648 would not have type int.
    save(psd, QStringLiteral("extreme-bounds.psd"),
         vorn::testfiles::makeRawPsd(16, 12,
                                     {{{-120000, -120000, 4, 4}, {{-1, packedChannel}}},
                                      {{2147482000, 0, 600, 2}, {{-1, packedChannel}}},
                                      {{-2147483647 - 1, 0, 4, 4}, {{-1, packedChannel}}},
                                      {{0, 0, 256, 256}, {{-1, packedChannel}, {1, packedChannel}}}}));

    // A 512 × 512 RGBA image whose bytes are all 3. Being uniform, it compresses far below its
    // 1,048,576 raw bytes.
    const QByteArray big = design::encodePng({512, 512, std::vector<unsigned char>(512 * 512 * 4, 3)});
    QString shared;
    // Twelve layers all name one.png, with x running from -6 (i = 0) to 5 (i = 11). Together they
    // cover 12 × 262,144 = 3,145,728 pixels decoded from one member.
    for (int i = 0; i < 12; ++i)
        shared += QStringLiteral("<layer name=\"L%1\" src=\"one.png\" x=\"%2\"/>").arg(i).arg(i - 6);
    save(ora, QStringLiteral("shared-member.ora"),
         vorn::testfiles::makeOraXml(shared, {{QStringLiteral("one.png"), big, true}}, {512, 512}));
    save(ora, QStringLiteral("extreme-coordinates.ora"),
         vorn::testfiles::makeOraXml(QStringLiteral("<layer name=\"a\" src=\"p.png\" x=\"-2147483648\" y=\"0\"/>"
                                                    "<layer name=\"b\" src=\"p.png\" x=\"120000\" y=\"-120000\"/>"
                                                    "<layer name=\"c\" src=\"p.png\" x=\"2147483647\"/>"
                                                    "<layer name=\"bg\" src=\"p.png\"/>"),
                                     {{QStringLiteral("p.png"), kPng}}, {1, 1}));
    // kPng.left(33) keeps only the first 33 bytes of the picture: the truncated "header only" case
    // named above. The background layer keeps the full picture.
    save(ora, QStringLiteral("header-only.ora"),
         vorn::testfiles::makeOraXml(
             QStringLiteral("<layer name=\"h\" src=\"h.png\"/><layer name=\"bg\" src=\"p.png\"/>"),
             {{QStringLiteral("h.png"), kPng.left(33)}, {QStringLiteral("p.png"), kPng}}, {1, 1}));
}

// Layered designs: a button of two states, a hidden layer, a group, 16-bit and raw data, a Unicode name.
void saveDesignSeeds(const QString &root)
{
    using vorn::testfiles::TestLayer;
    // The same five layers feed the PSD variants and, resized, the ORA file. The "logo" layer
    // starts at y = -2 and reaches past the 16-wide canvas, so it sticks out on two sides.
    const std::vector<TestLayer> layers = {{QStringLiteral("bg"), {0, 0, 16, 12}},
                                           {QStringLiteral("开始游戏按钮@normal"), {2, 2, 6, 3}},
                                           {QStringLiteral("开始游戏按钮@hover"), {1, 2, 7, 4}},
                                           {QStringLiteral("old"), {3, 3, 2, 2}, true},
                                           {QStringLiteral("logo"), {12, -2, 6, 4}}};
    const QString psd = root + QStringLiteral("/psd_design_fuzz");
    save(psd, QStringLiteral("rle8.psd"), vorn::testfiles::makePsd(16, 12, layers));
    save(psd, QStringLiteral("raw16.psd"), vorn::testfiles::makePsd(16, 12, layers, 16, false));
    save(psd, QStringLiteral("group.psd"),
         vorn::testfiles::makePsd(8, 8,
                                  {{QStringLiteral("bg"), {0, 0, 8, 8}},
                                   {QStringLiteral("</Layer group>"), {}, false, 3},
                                   {QStringLiteral("in"), {1, 1, 2, 2}},
                                   {QStringLiteral("g"), {}, true, 1}}));
    // A 4 × 4 document with no layers at all.
    save(psd, QStringLiteral("flat.psd"), vorn::testfiles::makePsd(4, 4, {}));
    // A tiny PNG per layer (one transparent pixel scaled by the reader where it must be padded).
    const QString ora = root + QStringLiteral("/ora_design_fuzz");
    const auto png = [&](int) { return kPng; };
    std::vector<TestLayer> oraLayers = layers;
    // Only the size changes; each layer keeps its position. For example, "logo" {12, -2, 6, 4}
    // becomes {12, -2, 1, 1}, which matches the one-pixel picture every layer gets from the png
    // lambda.
    for (TestLayer &l : oraLayers)
        l.bounds.setSize({1, 1});
    save(ora, QStringLiteral("layers.ora"), vorn::testfiles::makeOra(16, 12, oraLayers, png, {QStringLiteral("old")}));
    saveCraftedDesignSeeds(psd, ora);
}

} // namespace

int main(int argc, char **argv)
{
    // Exit code 2 marks wrong usage; 1 marks an Error while writing; 0 marks success.
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s CORPUS_DIR\n", argv[0]);
        return 2;
    }
    try {
        // Registration comes first, as in the targets' registerOnce, before any form is built or
        // any text is turned into a stream.
        registerLauncherClasses();
        const QString root = QFile::decodeName(argv[1]);
        const QString streams = root + QStringLiteral("/stream_reader_fuzz");
        const QString texts = root + QStringLiteral("/text_form_fuzz");

        // Each entry is saved twice: as the binary stream and as its text form. This gives both
        // stream_reader_fuzz and text_form_fuzz the same shapes. nested-at-limit has 64 labels
        // below the form; the too-deep seeds below use 65.
        const std::pair<const char *, QByteArray> forms[] = {
            {"rich-form", writeComponentStream(*richForm())},
            {"fresh-form", writeComponentStream(*newLauncherForm())},
            {"every-value-type", textToStream(QString::fromUtf8(kEveryValueType))},
            {"nested-at-limit", nestedStream(64)},
        };
        for (const auto &[name, stream] : forms) {
            save(streams, QString::fromLatin1(name) + QStringLiteral(".bin"), stream);
            save(texts, QString::fromLatin1(name) + QStringLiteral(".txt"), streamToText(stream).toUtf8());
        }
        save(streams, QStringLiteral("nested-too-deep.bin"), nestedStream(65));
        save(texts, QStringLiteral("nested-too-deep.txt"), nestedText(65).toUtf8());
        // Relies on rich-form being the first entry of forms.
        const QByteArray rich = forms[0].second;
        save(streams, QStringLiteral("empty.bin"), {});
        save(streams, QStringLiteral("signature-only.bin"), QByteArray("TPF0"));
        save(streams, QStringLiteral("truncated.bin"), rich.left(rich.size() / 2));
        // sizeof includes the literal's closing zero, hence the - 1. The explicit length keeps the
        // zero bytes inside the literal.
        static const char hugeLengths[] = "TPF0\x06TuForm\x09LoginForm\x07"
                                          "Caption\x0C\xFF\xFF\xFF\x7F"
                                          "ab"
                                          "\x04"
                                          "Icon\x0A\xFF\xFF\xFF\xFF\0\0";
        save(streams, QStringLiteral("huge-lengths.bin"), QByteArray(hugeLengths, sizeof hugeLengths - 1));
        save(texts, QStringLiteral("empty.txt"), {});
        save(texts, QStringLiteral("unterminated.txt"),
             QByteArray("object LoginForm: TuForm\n  Caption = 'abc\n  B = {0A0\nend\n"));
        // Tests text continued with + across lines, character codes between quoted parts, and the
        // lowest 64-bit integer.
        save(texts, QStringLiteral("continued-text.txt"),
             QByteArray("object LoginForm: TuForm\n  Caption = 'a' +\n    #20'b'#65 +\n  'c'\n"
                        "  Tag = -9223372036854775808\nend\n"));
        // Pastes: the first byte picks binary (even) or text (odd), the rest is the clipboard's content.
        const QString lists = root + QStringLiteral("/component_list_fuzz");
        auto source = richForm();
        std::vector<Component *> top;
        // Keeps every component that is not a control, and every control whose parent is the form,
        // so controls nested inside another control are left out of the list.
        for (Component *c : source->components()) {
            auto *control = dynamic_cast<Control *>(c);
            if (!control || control->parent() == source.get())
                top.push_back(c);
        }
        const QByteArray list = writeComponentList(top, *source);
        // The first byte selects the format in component_list_fuzz (data[0] & 1): 0 for binary, 1
        // for text.
        save(lists, QStringLiteral("rich.bin"), QByteArray(1, '\0') + list);
        save(lists, QStringLiteral("rich.txt"), QByteArray(1, '\1') + streamListToText(list).toUtf8());
        save(lists, QStringLiteral("truncated.bin"), QByteArray(1, '\0') + list.left(list.size() / 3));
        // Two pasted labels both named Info, the second referring to Info. The target form already
        // holds a label named Info.
        save(lists, QStringLiteral("clashing-names.txt"),
             QByteArray(
                 "\1object Info: TuLable\n  Caption = 'a'\nend\nobject Info: TuLable\n  CustomHint = Info\nend\n"));
        saveDesignSeeds(root);
        // 1e999 is beyond the range of a double, and the 20-digit Top is beyond the range of a
        // 64-bit integer.
        save(texts, QStringLiteral("bad-numbers.txt"),
             QByteArray("object LoginForm: TuForm\n  Left = 1e999\n  Top = 99999999999999999999\nend\n"));
    } catch (const Error &e) {
        std::fprintf(stderr, "%s\n", qPrintable(e.message()));
        return 1;
    }
    return 0;
}
