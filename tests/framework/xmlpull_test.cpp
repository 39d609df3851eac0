// The XML pull parser under the object storage: what well-formed XML 1.0 allows comes through with the
// texts a conforming reader gives, and what it forbids fails with the line it is on.
#include "framework/error.h"
#include "framework/xmlpull.h"

#include <QStringDecoder>
#include <gtest/gtest.h>

using namespace vorn;

namespace {

// The texts of the document, joined, and its element names in order ("a/b/" for <a><b/></a>).
struct Parsed {
    QString text;
    QByteArray names;
};

Parsed parse(const QByteArray &xml)
{
    XmlPull pull(xml);
    Parsed p;
    for (;;) {
        switch (pull.next()) {
        case XmlPull::StartElement:
            p.names += pull.name().toByteArray() + '/';
            break;
        case XmlPull::Characters:
            p.text += xmlString(pull.text());
            EXPECT_EQ(pull.textLength(), xmlString(pull.text()).size());
            break;
        case XmlPull::EndElement:
            break;
        case XmlPull::EndDocument:
            return p;
        }
    }
}

} // namespace

TEST(XmlPull, AcceptsWhatXmlAllows)
{
    QByteArray utf16 = "\xFF\xFE";
    for (QChar c : QStringLiteral("<a>中</a>"))
        utf16.append(char(c.unicode() & 0xFF)).append(char(c.unicode() >> 8));
    const struct {
        const char *name;
        QByteArray xml;
        QString text;
        QByteArray names;
    } cases[] = {
        {"references", "<a>&lt;&#65;&#x42;&amp;&apos;&quot;&gt;&#13;</a>", QStringLiteral("<AB&'\">\r"), "a/"},
        {"CDATA", "<a><![CDATA[x<y&z]]></a>", QStringLiteral("x<y&z"), "a/"},
        {"line ends", "<a>\r\nx\ry\n</a>", QStringLiteral("\nx\ny\n"), "a/"},
        {"line ends among references and wide characters", "<a>\r\n&#x4E2D;\r&lt;\xE4\xB8\xAD\r</a>",
         QStringLiteral("\n中\n<中\n"), "a/"},
        {"end tags that the open name begins", "<abc><ab></ab ><a/></abc\n>", QString(), "abc/ab/a/"},
        {"UTF-8", "<a\xE4\xB8\xAD>\xE4\xB8\xAD\xF0\x9F\x98\x80</a\xE4\xB8\xAD>", QStringLiteral("中\U0001F600"),
         "a\xE4\xB8\xAD/"},
        {"byte order mark", "\xEF\xBB\xBF<a>x</a>", QStringLiteral("x"), "a/"},
        {"U+FEFF inside", "<a>\xEF\xBB\xBF\xEF\xBB\xBFx</a>", QStringLiteral("\uFEFF\uFEFFx"), "a/"},
        {"UTF-16", utf16, QStringLiteral("中"), "a/"},
        {"declared encoding", "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><a>\xE9</a>", QStringLiteral("é"), "a/"},
        {"attributes", "<a b='&lt;' c=\"'\" d = \"1\" >x<e f='\xE4\xB8\xAD'/></a >", QStringLiteral("x"), "a/e/"},
        {"comments and instructions",
         "<?xml version='1.0' standalone='yes'?>\n<!--x--><?p x?><a><!-- c -->x<?q?>y</a>"
         "<!--z-->\n",
         QStringLiteral("xy"), "a/"},
        {"names", "<a:b_c-d.1><_x/></a:b_c-d.1>", QString(), "a:b_c-d.1/_x/"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        try {
            const Parsed p = parse(c.xml);
            EXPECT_EQ(p.text, c.text);
            EXPECT_EQ(p.names, c.names);
        } catch (const Error &e) {
            ADD_FAILURE() << e.message().toStdString();
        }
    }
}

TEST(XmlPull, RefusesWhatXmlForbidsNamingTheLine)
{
    const struct {
        QByteArray xml;
        const char *message;
    } cases[] = {
        {"", "Premature end of document"},
        {"<a>x", "Premature end of document"},
        {"<a><!---></a>", "Premature end of document"},
        {"<a>\xFF</a>", "incorrectly encoded"},
        {"<a>\xC0\x80</a>", "incorrectly encoded"},
        {"<a>\xED\xA0\x80</a>", "incorrectly encoded"},
        {"<a>\x01</a>", "Invalid XML character"},
        {"<a>\xEF\xBF\xBE</a>", "Invalid XML character"},
        {"<a>x]]>y</a>", "']]>'"},
        {"<a b='1' b='2'/>", "'b' redefined"},
        {"<1a/>", "name"},
        {"<:a/>", "name"},
        {"<a\xC3\x97/>", "Expected '>' or '/'"},
        {"<a></ a>", "name"},
        {"<a>&#0;</a>", "Invalid character reference"},
        {"<a>&#x110000;</a>", "Invalid character reference"},
        {"<a>&#xD800;</a>", "Invalid character reference"},
        {"<a>&#99999999999;</a>", "Invalid character reference"},
        {"<a>x&amp</a>", "';'"},
        {"<a>&x;</a>", "predefined"},
        {"<a b='&x;'/>", "predefined"},
        {"<a b=\"<\"/>", "'<'"},
        {"<a b=1/>", "'\"'"},
        {"<a b='1'c='2'/>", "Expected '>' or '/'"},
        {"<a><b></a>", "mismatch"},
        {"x<a/>", "Start tag expected"},
        {"<a/>x", "Extra content"},
        {"<a/><a/>", "Extra content"},
        {" <?xml version='1.0'?><a/>", "declaration not at start"},
        {"<a><?XML x?></a>", "declaration not at start"},
        {"<?xml version='2.0'?><a/>", "version"},
        {"<?xml encoding='UTF-8'?><a/>", "version"},
        {"<?xml version='1.0' encoding='no-such-encoding'?><a/>", "encoding"},
        {"<!-- a -- b --><a/>", "'--'"},
        {"<!DOCTYPE a><a/>", "DTD"},
        {"<a><![CDATA[x</a>", "CDATA"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.xml.toStdString());
        try {
            parse(c.xml);
            ADD_FAILURE() << "accepted";
        } catch (const Error &e) {
            EXPECT_TRUE(e.message().contains(QLatin1String(c.message))) << e.message().toStdString();
            EXPECT_TRUE(e.message().startsWith(QLatin1String("XML line 1,"))) << e.message().toStdString();
        }
    }
    try {
        parse("<a>\r\n<b>\n\n</a>");
        ADD_FAILURE() << "accepted";
    } catch (const Error &e) {
        EXPECT_TRUE(e.message().startsWith(QLatin1String("XML line 4,"))) << e.message().toStdString();
    }
}

// Attributes are checked for names given twice with a set, not by comparing each with all before it: an
// element with a hundred thousand attributes reads in a blink, and a repeat at its end is still caught.
TEST(XmlPull, ManyAttributesAreCheckedInLinearTime)
{
    QByteArray xml = "<a";
    for (int i = 0; i < 100000; ++i)
        xml += " a" + QByteArray::number(i) + "='" + QByteArray::number(i) + "'";
    EXPECT_EQ(parse(xml + "/>").names, "a/");
    try {
        parse(xml + " a99999='x'/>");
        ADD_FAILURE() << "accepted";
    } catch (const Error &e) {
        EXPECT_TRUE(e.message().contains(QLatin1String("'a99999' redefined"))) << e.message().toStdString();
    }
}

// Texts become strings by a decoder of their own; it must give what Qt's UTF-8 decoder gives (keeping a
// leading U+FEFF, a character inside a document), and leave bytes that are not UTF-8 to it.
TEST(XmlPull, TextsBecomeTheStringsQtsDecoderMakes)
{
    const QByteArray cases[] = {
        "",
        "plain ASCII \t\n",
        "\xC2\xA9\xDF\xBF",                     // two bytes, lowest and highest
        "\xE0\xA0\x80\xE4\xB8\xAD\xEF\xBF\xBF", // three bytes
        "\xF0\x90\x80\x80\xF4\x8F\xBF\xBF",     // four bytes: surrogate pairs
        "\xEF\xBB\xBFx",                        // a leading U+FEFF stays
        "\xC0\x80",                             // overlong
        "\xE0\x80\x80",                         // overlong
        "\xED\xA0\x80",                         // a surrogate
        "\xF4\x90\x80\x80",                     // beyond U+10FFFF
        "a\xE4\xB8",                            // cut short
        "\x80z",                                // a lone continuation byte
    };
    for (const QByteArray &utf8 : cases) {
        SCOPED_TRACE(utf8.toHex().toStdString());
        QStringDecoder qt(QStringDecoder::Utf8,
                          QStringDecoder::Flag::Stateless | QStringDecoder::Flag::ConvertInitialBom);
        EXPECT_EQ(xmlString(utf8), QString(qt(utf8)));
    }
}
