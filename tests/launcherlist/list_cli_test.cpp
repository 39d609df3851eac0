// `vorn list` as scripts use it, checked against a second list reader and writer written apart from the
// program's code, under list keys set through the environment.
#include "listcodec.h"
#include "skincodec.h"

#include "qtprint.h"

#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace vorn::indep;

namespace {

// Plain key text that the test's own codec uses directly in encodeListFile and decodeListFile.
// vorn gets it only sealed with kMaster through the environment, so the two sides agree only when
// vorn unseals it to this same text.
const std::u16string kKeyText = u"key text of the interop test, set through the environment only: 0123456789";
const std::u16string kMaster = u"master password of the interop test";

// Outcome of one vorn run: the exit code and the captured standard output and standard error.
struct Result {
    int code;
    QByteArray out, err;
};

class ListCli : public ::testing::Test {
protected:
    // Runs VORN_EXE with args inside the temporary directory, so relative names such as "in.xml"
    // resolve there. The sealed key goes into both the save and load variables, so encoding and
    // decoding use one key. input is written and the write channel closed before waiting, so a
    // command reading "-" sees the end of its input instead of blocking.
    Result vorn(const QStringList &args, const QByteArray &input = {})
    {
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("VORN_KEY_MASTER"), QString::fromStdU16String(kMaster));
        // The same sealed text serves both variables.
        const QString sealed = QString::fromStdString(sealKeyText(kKeyText, kMaster));
        env.insert(QStringLiteral("VORN_KEY_LIST_SAVE"), sealed);
        env.insert(QStringLiteral("VORN_KEY_LIST_LOAD"), sealed);
        p.setProcessEnvironment(env);
        p.setWorkingDirectory(dir.path());
        p.start(QStringLiteral(VORN_EXE), args);
        p.write(input);
        p.closeWriteChannel();
        p.waitForFinished(60000);
        // A child that does not exit normally reports -1, which matches none of the codes the
        // tests expect.
        return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1, p.readAllStandardOutput(),
                p.readAllStandardError()};
    }

    // Writes raw bytes, with no newline translation, to name inside the temporary directory.
    // ASSERT_TRUE in a void helper returns only from this helper, so the calling test goes on and
    // fails at a later check.
    void write(const char *name, const std::string &bytes)
    {
        QFile f(dir.filePath(QString::fromLatin1(name)));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes.data(), qint64(bytes.size()));
    }

    // Returns the file's bytes, or an empty string when it cannot be opened, so a missing output
    // file fails a size check instead of throwing.
    std::string read(const char *name)
    {
        QFile f(dir.filePath(QString::fromLatin1(name)));
        return f.open(QIODevice::ReadOnly) ? f.readAll().toStdString() : std::string();
    }

    // Each test gets a fresh directory from the fixture. Every file written here, and every
    // relative path handed to vorn, lives in it and is removed with it.
    QTemporaryDir dir;
};

// The root's elements of a list whose flags all hold their declared defaults.
const std::vector<std::string> kDefaultRootElements = {
    "LoginURL",      "PayURL",         "HomeURL",     "ContactURL",     "EnabledMini",   "MiniURL",
    "MiniPwd",       "ResFolder",      "ServerList",  "UpdateItems",    "SecurityFiles", "DisplaySize",
    "Do3D",          "VBlank",         "FullScreen",  "ClassicsUI",     "LoginVerURL",   "LoginVerFile",
    "LoginVerMD5",   "LoginVerKind",   "LoginVerZip", "AutoClientType", "ClientType",    "MaxClient",
    "AssistantKind", "ClientFileName", "SrvListurl",  "Modinfo",        "Srvlist"};

// Returns "<missing>" for an absent child, so an EXPECT_EQ fails with a readable value instead of
// dereferencing null.
std::string textOf(const XElement &e, const char *child)
{
    const XElement *c = e.child(child);
    return c ? c->text : "<missing>";
}

} // namespace

TEST_F(ListCli, EncodedListsReadByAnIndependentDecoder)
{
    // The input mixes the cases under test: a lower-case element name, an escaped CR followed by a
    // real newline, non-ASCII names, an &amp; entity, and an element the format does not know.
    write(
        "in.xml",
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<TServerInfo>\n"
        "  <LoginURL>http://login/</LoginURL>\n"
        "  <maxclient>12</maxclient>\n"
        "  <MiniURL>http://a/&#13;\nhttp://b/</MiniURL>\n"
        "  <ServerList>(TServerList)\n"
        "    <TServerItem><Name>一区</Name><Host>1.2.3.4</Host><Port>7000</Port><Enable>False</Enable></TServerItem>\n"
        "    <TServerItem><Name>二区</Name><Host>a&amp;b</Host><Port>7100</Port></TServerItem>\n"
        "  </ServerList>\n"
        "  "
        "<UpdateItems>(TUpdateItems)<TUpdateItem><Url>u</Url><DownKind>dt360NetDisk</DownKind></TUpdateItem></"
        "UpdateItems>\n"
        "  <Future>kept out</Future>\n"
        "</TServerInfo>\n");
    // An unknown element is not an error: encoding exits with 0 and only warns on standard error,
    // naming the element. The childNames check below shows it is left out of the list.
    const Result r = vorn({"list", "encode", "in.xml", "-o", "list.txt"});
    ASSERT_EQ(r.code, 0) << r.err.toStdString();
    EXPECT_TRUE(r.err.contains("warning") && r.err.contains("Future")) << r.err.toStdString();

    const std::string file = read("list.txt");
    ASSERT_GE(file.size(), 2u);
    // The encoded file is a single line. The first CR or LF found sits at size - 2, so the only
    // line break is the closing CRLF.
    EXPECT_EQ(file.substr(file.size() - 2), "\r\n");
    EXPECT_EQ(file.find_first_of("\r\n"), file.size() - 2); // one line
    // A different key text must make the test codec throw. This shows the file depends on the key
    // given through the environment.
    EXPECT_THROW(decodeListFile(file, u"the built-in key is not the one in use"), std::runtime_error);

    const std::string xml = decodeListFile(file, kKeyText);
    // rfind with position 0 returns 0 only for a prefix match. So the XML must begin with the root
    // element and go straight to a CRLF and a tab, with no XML declaration.
    EXPECT_EQ(xml.rfind("<TServerInfo>\r\n\t<LoginURL>http://login/</LoginURL>\r\n", 0), 0u) << xml;
    // 16 is the length of "</TServerInfo>\r\n", so the XML must end with the closing root tag and
    // one CRLF.
    EXPECT_EQ(xml.substr(xml.size() - 16), "</TServerInfo>\r\n");
    const XElement root = parseXml(xml);
    EXPECT_EQ(root.name, "TServerInfo");
    // Elements missing from the input still appear, in the fixed order. The lower-case "maxclient"
    // came in as MaxClient, as the next check shows.
    EXPECT_EQ(root.childNames(), kDefaultRootElements);
    EXPECT_EQ(textOf(root, "MaxClient"), "12");
    // The &#13; entity followed by the literal newline in the source comes back as CR LF.
    EXPECT_EQ(textOf(root, "MiniURL"), "http://a/\r\nhttp://b/");
    EXPECT_EQ(textOf(root, "ResFolder"), "");
    // ClientFileName was not in the input, so this is the value the encoder supplies itself.
    EXPECT_EQ(textOf(root, "ClientFileName"), "Torvik合击.exe");
    EXPECT_EQ(textOf(root, "Modinfo"), "(TModinfo)");

    const XElement &servers = *root.child("ServerList");
    // Collection elements carry their class tag, here 13 characters, as leading text before their
    // item children.
    EXPECT_EQ(servers.text.substr(0, 13), "(TServerList)");
    ASSERT_EQ(servers.children.size(), 2u);
    const XElement &first = servers.children[0];
    EXPECT_EQ(first.name, "TServerItem");
    // Every server item is written with all twelve fields in this order, including fields the
    // input left out.
    EXPECT_EQ(first.childNames(),
              (std::vector<std::string>{"Name", "GroupName", "ServerName", "DisplayName", "Host", "Port", "Key",
                                        "ImageIndex", "Enable", "Srvid", "State", "IP"}));
    EXPECT_EQ(textOf(first, "Name"), "一区");
    // The first item's False differs from the default, so it is written.
    EXPECT_EQ(textOf(first, "Enable"), "False");
    // ImageIndex was absent from the input and comes out as -1.
    EXPECT_EQ(textOf(first, "ImageIndex"), "-1");
    EXPECT_EQ(servers.children[1].child("Enable"), nullptr); // True is the declared default
    // &amp; in the source is unescaped in the element text.
    EXPECT_EQ(textOf(servers.children[1], "Host"), "a&b");
    const XElement &update = root.child("UpdateItems")->children.at(0);
    EXPECT_EQ(update.childNames(),
              (std::vector<std::string>{"Url", "Code", "Zip", "Path", "FileName", "DownKind", "DownType"}));
    // A DownKind value the input gave passes through unchanged, along with the item's other six
    // fields.
    EXPECT_EQ(textOf(update, "DownKind"), "dt360NetDisk");
}

TEST_F(ListCli, IndependentListsLoadAndDecode)
{
    // The list is built here by hand rather than by vorn, with escapeXml handling the characters
    // that need entities. It also includes CreateShortCut and Srvid/State values that differ from
    // the defaults.
    const std::string xml =
        "<TServerInfo>\r\n\t<HomeURL>" + escapeXml("http://home/?a=1&b=2") +
        "</HomeURL>\r\n\t<ResFolder>Res\\</ResFolder>\r\n\t<CreateShortCut>False</CreateShortCut>\r\n"
        "\t<SecurityFiles>(TSecurityFiles)<TSecurityFile><FileName>Data\\a.wil</FileName>"
        "<Password>" +
        escapeXml("p<w>") +
        "</Password></TSecurityFile></SecurityFiles>\r\n"
        "\t<ServerList>(TServerList)<TServerItem><Host>h</Host><Srvid>7</Srvid><State>3</State></TServerItem></"
        "ServerList>\r\n"
        "</TServerInfo>\r\n";
    std::string line = encodeListFile(xml, kKeyText);
    // encodeListFile ends its line with CRLF, as checked in the first test; that pair is cut off
    // before the line is embedded in the page.
    line.resize(line.size() - 2);
    std::string spaced;
    for (size_t i = 0; i < line.size(); ++i)
        spaced += i % 11 == 10 ? std::string(" ") + line[i] : std::string(1, line[i]);
    write("page.html", "<html>\r\n<body>\r\n<p>#ServerInfo# " + spaced + " #ServerInfo#</p>\r\n</body>\r\n</html>\r\n");

    Result r = vorn({"list", "decode", "page.html"});
    ASSERT_EQ(r.code, 0) << r.err.toStdString();
    // Without --raw, the printed XML uses bare LF line ends.
    EXPECT_FALSE(r.out.contains('\r'));
    const XElement root = parseXml(r.out.toStdString());
    EXPECT_EQ(textOf(root, "HomeURL"), "http://home/?a=1&b=2");
    // An element outside the default set is printed when the list holds it.
    EXPECT_EQ(textOf(root, "CreateShortCut"), "False");
    const XElement &file = root.child("SecurityFiles")->children.at(0);
    EXPECT_EQ(textOf(file, "FileName"), "Data\\a.wil");
    // The < and > that escapeXml turned into entities read back as the original characters.
    EXPECT_EQ(textOf(file, "Password"), "p<w>");
    const XElement &server = root.child("ServerList")->children.at(0);
    EXPECT_EQ(textOf(server, "Srvid"), "7");
    EXPECT_EQ(textOf(server, "State"), "3");

    r = vorn({"list", "decode", "--raw", "page.html"});
    ASSERT_EQ(r.code, 0) << r.err.toStdString();
    // --raw prints the decoded text byte for byte, CRLF and tabs included, so it equals the XML
    // that was encoded.
    EXPECT_EQ(r.out.toStdString(), xml);

    // The printed XML encodes back to the same list, read from standard input.
    const QByteArray printed = vorn({"list", "decode", "page.html"}).out;
    // "-" reads the XML from standard input. An empty standard error means no warnings, so
    // everything vorn printed is something it accepts when encoding.
    r = vorn({"list", "encode", "-", "-o", "again.txt"}, printed);
    ASSERT_EQ(r.code, 0) << r.err.toStdString();
    EXPECT_EQ(r.err, QByteArray());
    // Printing, encoding the print and printing again gives identical output.
    EXPECT_EQ(vorn({"list", "decode", "again.txt"}).out, printed);
}

TEST_F(ListCli, NewWritesTheDefaultList)
{
    const Result r = vorn({"list", "new", "-o", "new.txt"});
    ASSERT_EQ(r.code, 0) << r.err.toStdString();
    const XElement root = parseXml(decodeListFile(read("new.txt"), kKeyText));
    EXPECT_EQ(root.childNames(), kDefaultRootElements);
    // The checks below pin the values of a new list: MaxClient 3, DisplaySize ds1024, Do3D on, the
    // mini page off, and an empty server list.
    EXPECT_EQ(textOf(root, "MaxClient"), "3");
    EXPECT_EQ(textOf(root, "DisplaySize"), "ds1024");
    EXPECT_EQ(textOf(root, "Do3D"), "True");
    EXPECT_EQ(textOf(root, "EnabledMini"), "False");
    // An empty collection holds only its class tag.
    EXPECT_EQ(root.child("ServerList")->text, "(TServerList)");
}

TEST_F(ListCli, FailuresGiveMessagesAndExitCodes)
{
    // blank.txt has only whitespace lines, and markers.txt has nothing between its markers; both
    // count as holding no list. garbage.txt has text that does not decode under the key, so it is
    // "not a launcher list".
    write("blank.txt", "\r\n  \r\n");
    write("markers.txt", "<p>#ServerInfo##ServerInfo#</p>\r\n");
    write("garbage.txt", "QUJDREVGR0hJSktMTU5PUFFSU1RVVldYWVo=\r\n");
    write("bad.xml", "<TServerInfo><MaxClient>1</TServerInfo>");
    // The document type declaration defines an entity. Encoding refuses it with a message that
    // names DTD, so the entity is never expanded.
    write("dtd.xml", "<!DOCTYPE a [<!ENTITY e \"x\">]><TServerInfo><HomeURL>&e;</HomeURL></TServerInfo>");
    // Builds 3000 nested, unclosed <a> elements; the error reported for it must mention nesting.
    std::string deep = "<TServerInfo>";
    for (int i = 0; i < 3000; ++i)
        deep += "<a>";
    write("deep.xml", deep);
    const struct {
        QStringList args;
        int code;
        const char *message;
    } cases[] = {
        {{"list"}, 2, "missing command"},
        {{"list", "nosuch"}, 2, "unknown command"},
        {{"list", "decode"}, 2, "one list file expected"},
        {{"list", "decode", "missing.txt"}, 1, "missing.txt"},
        {{"list", "decode", "blank.txt"}, 1, "holds no launcher list"},
        {{"list", "decode", "markers.txt"}, 1, "holds no launcher list"},
        {{"list", "decode", "garbage.txt"}, 1, "not a launcher list"},
        {{"list", "decode", "--raw", "garbage.txt"}, 1, "not a launcher list"},
        {{"list", "encode", "bad.xml", "-o", "out.txt"}, 1, "line 1"},
        {{"list", "encode", "dtd.xml", "-o", "out.txt"}, 1, "DTD"},
        {{"list", "encode", "deep.xml", "-o", "out.txt"}, 1, "nested"},
        {{"list", "encode", "bad.xml"}, 2, "-o FILE"},
        {{"list", "new"}, 2, "-o FILE"},
        {{"list", "new", "extra", "-o", "out.txt"}, 2, "unexpected argument"},
    };
    // Usage errors exit with 2 and file or content errors with 1. Each message is matched as a
    // substring of standard error.
    for (const auto &c : cases) {
        const Result r = vorn(c.args);
        EXPECT_EQ(r.code, c.code) << c.args.join(' ').toStdString();
        EXPECT_TRUE(r.err.contains(c.message)) << c.args.join(' ').toStdString() << ": " << r.err.toStdString();
    }
    // None of the refused encodes leaves an out.txt behind.
    EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("out.txt"))));
    // --help exits with 0 and prints its usage text to standard output, not to standard error.
    const Result help = vorn({"list", "encode", "--help"});
    EXPECT_EQ(help.code, 0);
    EXPECT_TRUE(help.out.contains("usage: vorn list encode"));
}
