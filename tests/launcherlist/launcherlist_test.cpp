// The launcher list: model rules, the XML mapping, the file layers, and what damaged or hostile input does.
#include "crypto/ciphers.h"
#include "crypto/keys.h"
#include "framework/error.h"
#include "framework/font.h"
#include "framework/xmlstorage.h"
#include "launcherlist/serverinfo.h"
#include "launcherlist/serverlistfile.h"
#include "platform/ansicodepage.h"
#include "platform/zlibcodec.h"

#include "qtprint.h"

#include "envguard.h"
#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <deque>
#include <functional>

using namespace vorn;

namespace {

// A key text sealed under the current master password, as the VORN_KEY_LIST_* variables take it.
QByteArray sealedKey(const QString &keyText)
{
    // Writes each UTF-16 code unit as its low byte then its high byte, so the text becomes
    // UTF-16LE before it is encrypted under the master password and base64-encoded; a character
    // outside the BMP arrives as two surrogate units.
    QByteArray utf16;
    for (QChar c : keyText)
        utf16.append(char(c.unicode() & 0xFF)).append(char(c.unicode() >> 8));
    return base64Encode(blowfishEncrypt(utf16, keys::masterPassword()));
}

// "\n" in a literal to the writer's CR LF.
QByteArray crlf(const char *text)
{
    // Every LF becomes CR LF, so expected XML can be written with plain \n; a literal that already
    // held CR LF would gain a second CR.
    return QByteArray(text).replace("\n", "\r\n");
}

QByteArray fileBytes(const QString &path)
{
    QFile f(path);
    // A file that cannot be opened reads as an empty array, so callers compare against empty
    // rather than failing here.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    // ASSERT_TRUE in a void helper returns from the helper only; the calling test keeps running
    // after a failed open.
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// A list that uses every part of the format.
void fillRich(TServerInfo &info)
{
    // The & and <> in the login URL must be escaped by the XML writer, and the mini URL holds a CR
    // LF between two addresses, so round trips cover both.
    info.setLoginURL(QStringLiteral("http://example.com/login?a=1&b=<2>"));
    info.setMiniURL(QStringLiteral("http://m1/\r\nhttp://m2/"));
    info.setResFolder(QStringLiteral("Res\\"));
    info.setDisplaySize(TDisplaySize::ds800);
    info.setCreateShortCut(false);
    info.setIDShowQQ(false);
    info.setIDMailReq(true);
    info.setMaxClient(30);
    info.setClientType(2);
    info.setLoginVerKind(TupDownKind::dt360NetDisk);
    // The three servers differ by index: ports 7000..7002, state i + 1, and only the middle one (i
    // == 1) disabled, so later checks can tell them apart after a round trip.
    for (int i = 0; i < 3; ++i) {
        TServerItem *s = info.serverList()->add();
        s->setName(QStringLiteral("服务器%1").arg(i));
        s->setGroupName(QStringLiteral("电信"));
        s->setHost(QStringLiteral("10.0.0.%1").arg(i));
        s->setPort(7000 + i);
        s->setKey(QStringLiteral("key%1").arg(i));
        s->setEnable(i != 1);
        s->setSrvid(QStringLiteral("id%1").arg(i));
        s->setState(i + 1);
    }
    // One update item with its fields away from their creation values, including enable, which new
    // items start with true.
    TUpdateItem *u = info.updateItems()->add();
    u->setUrl(QStringLiteral("ftp://files/patch.rar"));
    u->setCode(QStringLiteral("0123456789ABCDEF0123456789ABCDEF"));
    u->setZip(true);
    u->setDownKind(TupDownKind::dkAlbum);
    u->setDownType(TutDownType::dtDownIfNeed);
    u->setEnable(false);
    TSecurityFile *f = info.securityFiles()->add();
    f->setFileName(QStringLiteral("Data\\Hum.wil"));
    f->setPassword(QStringLiteral("pw"));
}

} // namespace

// ------------------------------------------------------------------------------------------- model

TEST(ListModel, CreationDefaultsAndStoredNames)
{
    // Each entry pairs a property name with its value on a new list, read back through the generic
    // property lookup; the name is streamed into any failure message.
    TServerInfo info;
    const struct {
        const char *property;
        Value value;
    } expected[] = {
        {"LoginURL", QString()},  {"EnabledMini", false},
        {"ResFolder", QString()}, {"DisplaySize", 1},
        {"Do3D", true},           {"VBlank", true},
        {"CreateShortCut", true}, {"FullScreen", false},
        {"ClassicsUI", true},     {"LoginVerKind", 0},
        {"LoginVerZip", false},   {"AutoClientType", true},
        {"ClientType", 0},        {"MaxClient", 3},
        {"AssistantKind", 0},     {"ClientFileName", QStringLiteral("Torvik合击.exe")},
        {"IDLetterNum", false},   {"IDShowName", true},
        {"IDMobileReq", false},   {"IDShowMobile", true},
    };
    for (const auto &e : expected)
        EXPECT_EQ(info.property(QString::fromLatin1(e.property)), e.value) << e.property;
    EXPECT_EQ(info.serverList()->count(), 0);
    EXPECT_EQ(info.modinfo()->className(), QStringLiteral("TModinfo"));

    // A new server item has image index -1 and is enabled; its view image is 8 and the server
    // list's own is 7, the numbers the view test below relies on.
    TServerItem *s = info.serverList()->add();
    EXPECT_EQ(s->imageIndex(), -1);
    EXPECT_TRUE(s->enable());
    EXPECT_EQ(s->viewImageIndex(), 8);
    EXPECT_EQ(info.serverList()->viewImageIndex(), 7);
    EXPECT_TRUE(info.updateItems()->add()->enable());
    EXPECT_TRUE(info.securityFiles()->add()->enable());

    // Enumeration names are listed in declaration order, and the texts tables share that order:
    // index 2 of downKindTexts goes with dt360NetDisk, index 1 of displaySizeTexts with ds1024.
    EXPECT_EQ(listtypes::TupDownKind()->enumNames,
              QStringList({"dkHttp", "dkBAIDUNetDisk", "dt360NetDisk", "dkFtp", "dkAlbum"}));
    EXPECT_EQ(listtypes::TutDownType()->enumNames, QStringList({"dtSystem", "dtBackground", "dtDownIfNeed"}));
    EXPECT_EQ(listtypes::TDisplaySize()->enumNames, QStringList({"dsNormal", "ds1024", "ds800"}));
    EXPECT_EQ(downKindTexts().value(2), QStringLiteral("360网盘"));
    EXPECT_EQ(displaySizeTexts().value(1), QStringLiteral("1024X768"));
    EXPECT_EQ(clientTypeTexts().size(), 3);
    EXPECT_EQ(assistantKindTexts().size(), 2);
}

TEST(ListModel, ResFolderStateTextAndKey)
{
    TServerInfo info;
    info.setResFolder(QStringLiteral("Data\\"));
    EXPECT_EQ(info.resFolder(), QStringLiteral("Data\\"));
    // An empty folder given to the setter reads back as the default folder, while a new list with
    // no folder set reads empty (see ReaderRules).
    info.setResFolder(QString());
    EXPECT_EQ(info.resFolder(), QStringLiteral("OstraResource\\"));

    TServerItem s;
    // States 1 to 4 each give a suffix; 0 and 5 give empty text, as does -1 below.
    const QString texts[] = {"", "-新服", "-畅通", "-爆满", "-维护", ""};
    for (int state = 0; state <= 5; ++state) {
        s.setState(state);
        EXPECT_EQ(s.stateText(), texts[state]) << state;
    }
    s.setState(-1);
    EXPECT_EQ(s.stateText(), QString());

    // The packet password is 8-bit text in the ANSI code page (GBK unless set otherwise).
    s.setKey(QStringLiteral("密码abc"));
    // The Chinese text survives the round trip through the code page unchanged.
    EXPECT_EQ(s.key(), QStringLiteral("密码abc"));
    // A character the code page cannot hold does not come back, but the characters around it stay
    // in place.
    s.setKey(QStringLiteral("a\U0001F600b"));
    EXPECT_FALSE(s.key().contains(QStringLiteral("\U0001F600")));
    EXPECT_TRUE(s.key().startsWith(u'a') && s.key().endsWith(u'b'));
}

TEST(ListModel, CopyRules)
{
    TServerItem a, b;
    a.setName(QStringLiteral("n"));
    a.setEnable(false);
    a.setPort(1);
    a.setHost(QStringLiteral("h"));
    a.setServerName(QStringLiteral("sn"));
    a.setGroupName(QStringLiteral("g"));
    a.setKey(QStringLiteral("k"));
    a.setShownName(QStringLiteral("d"));
    a.setImageIndex(4);
    a.setSrvid(QStringLiteral("a-id"));
    a.setState(3);
    a.setIP(QStringLiteral("1.1.1.1"));
    b.setSrvid(QStringLiteral("b-id"));
    b.setState(1);
    b.setIP(QStringLiteral("2.2.2.2"));
    // assign copies name, enable, port, the five texts and the image index, but b keeps its own
    // state and IP as well as its srvid.
    b.assign(a);
    EXPECT_EQ(b.name(), QStringLiteral("n"));
    EXPECT_FALSE(b.enable());
    EXPECT_EQ(b.port(), 1);
    EXPECT_EQ(b.host() + b.serverName() + b.groupName() + b.key() + b.shownName(), QStringLiteral("hsngkd"));
    EXPECT_EQ(b.imageIndex(), 4);
    EXPECT_EQ(b.srvid(), QStringLiteral("b-id")); // a server's own identity stays
    EXPECT_EQ(b.state(), 1);
    EXPECT_EQ(b.ip(), QStringLiteral("2.2.2.2"));

    TUpdateItem u, v;
    u.setUrl(QStringLiteral("u"));
    u.setCode(QStringLiteral("c"));
    u.setZip(true);
    u.setPath(QStringLiteral("p"));
    u.setFileName(QStringLiteral("f"));
    u.setDownKind(TupDownKind::dkFtp);
    u.setDownType(TutDownType::dtBackground);
    u.setEnable(false);
    v.assign(u);
    EXPECT_EQ(v.url() + v.code() + v.path() + v.fileName(), QStringLiteral("ucpf"));
    EXPECT_TRUE(v.zip());
    EXPECT_EQ(v.downKind(), TupDownKind::dkFtp);
    EXPECT_EQ(v.downType(), TutDownType::dtBackground);
    EXPECT_FALSE(v.enable());

    TSecurityFile f, g;
    f.setFileName(QStringLiteral("Data\\a.wil"));
    f.setPassword(QStringLiteral("pw"));
    g.assign(f);
    EXPECT_EQ(g.fileName(), QStringLiteral("Data\\a.wil"));
    EXPECT_EQ(g.password(), QStringLiteral("pw"));

    // Copying a whole list keeps everything, including what item copies leave out.
    TServerInfo rich, copy;
    fillRich(rich);
    // The whole-list copy is compared through toXml, which includes srvid, state and IP, so those
    // must carry over here.
    copy.assign(rich);
    EXPECT_EQ(copy.toXml(), rich.toXml());
}

TEST(ListModel, ClearEmptiesWhatItShouldAndKeepsTheRest)
{
    TServerInfo info;
    fillRich(info);
    info.setPayURL(QStringLiteral("p"));
    info.setHomeURL(QStringLiteral("h"));
    info.setContactURL(QStringLiteral("c"));
    info.setMiniPwd(QStringLiteral("m"));
    info.setEnabledMini(true);
    info.setClassicsUI(false);
    info.setFullScreen(true);
    info.setVBlank(false);
    info.setDo3D(false);
    info.setAssistantKind(1);
    // Clear empties both item lists, the URL texts and MiniPwd, and puts display size, assistant
    // kind and the UI flags back to their creation values.
    info.Clear();
    EXPECT_EQ(info.serverList()->count(), 0);
    EXPECT_EQ(info.updateItems()->count(), 0);
    EXPECT_EQ(info.loginURL() + info.payURL() + info.homeURL() + info.contactURL() + info.miniPwd() + info.miniURL(),
              QString());
    EXPECT_TRUE(info.classicsUI() && info.vBlank() && info.do3D());
    EXPECT_FALSE(info.fullScreen() || info.enabledMini());
    EXPECT_EQ(info.displaySize(), TDisplaySize::ds1024);
    EXPECT_EQ(info.assistantKind(), 0);
    // Not Clear's business:
    EXPECT_EQ(info.securityFiles()->count(), 1);
    // Folder, client count and shortcut flag keep the values fillRich gave them.
    EXPECT_EQ(info.resFolder(), QStringLiteral("Res\\"));
    EXPECT_EQ(info.maxClient(), 30);
    EXPECT_FALSE(info.createShortCut());
}

namespace {

// Collects every view call as a line of text in call order, so a test compares the exact sequence.
struct ViewLog {
    QStringList events;
};

// Logs each call under its id; the destructor logs deletion, so the test sees when the model drops
// a node it owns through unique_ptr.
class FakeNode : public TreeNodeLink {
public:
    FakeNode(ViewLog &log, QString id) : m_log(log), m_id(std::move(id)) {}
    ~FakeNode() override { m_log.events << m_id + QStringLiteral(" deleted"); }
    void setText(const QString &text) override { m_log.events << m_id + QStringLiteral(" text ") + text; }
    void setImageIndex(int index) override { m_log.events << m_id + QStringLiteral(" image %1").arg(index); }
    void setData(TuCollectionItem *) override {}
    std::unique_ptr<TreeNodeLink> addChild(const QString &text, TuCollectionItem *item) override
    {
        m_log.events << m_id + QStringLiteral(" child ") + text + (item ? QStringLiteral(" with data") : QString());
        // Children are named by parent id, a slash and a count that starts at 1, so the first
        // child of root is root/1.
        return std::make_unique<FakeNode>(m_log, m_id + QStringLiteral("/") + QString::number(++m_children));
    }

private:
    ViewLog &m_log;
    QString m_id;
    int m_children = 0;
};

class FakeRow : public ListRowLink {
public:
    explicit FakeRow(ViewLog &log) : m_log(log) {}
    void setCaption(const QString &caption) override { m_log.events << QStringLiteral("row caption ") + caption; }
    void setImageIndex(int index) override { m_log.events << QStringLiteral("row images %1").arg(index); }
    // The data pointer is kept in a public field, not logged, so a test reads it directly.
    void setData(TuCollectionItem *item) override { data = item; }
    TuCollectionItem *data = nullptr;

private:
    ViewLog &m_log;
};

class FakeList : public ListViewLink {
public:
    explicit FakeList(ViewLog &log) : m_log(log) {}
    void beginUpdate() override { m_log.events << QStringLiteral("begin"); }
    void endUpdate() override { m_log.events << QStringLiteral("end"); }
    // std::deque keeps references to existing elements valid when a row is added at the end, so
    // row pointers handed out earlier stay usable.
    ListRowLink *addRow() override { return &rows.emplace_back(m_log); }
    std::deque<FakeRow> rows;

private:
    ViewLog &m_log;
};

} // namespace

TEST(ListModel, ItemsKeepTheirNodesAndRowsCurrent)
{
    ViewLog log;
    FakeNode root(log, QStringLiteral("root"));
    TServerInfo info;
    info.serverList()->setTreeNode(&root);
    TServerItem *s = info.serverList()->add();
    // Adding an item under a list with a node creates a child with the item's empty name (hence
    // two spaces) and its data, then sets view image 8.
    EXPECT_EQ(log.events, QStringList({"root child  with data", "root/1 image 8"}));

    log.events.clear();
    FakeList list(log);
    info.serverList()->fillListView(list);
    // Filling wraps all rows between begin and end, giving each row the item's caption and view
    // image.
    EXPECT_EQ(log.events, QStringList({"begin", "row caption ", "row images 8", "end"}));
    EXPECT_EQ(list.rows.front().data, s);

    log.events.clear();
    s->setName(QStringLiteral("a"));
    s->setName(QStringLiteral("a")); // unchanged: no updates
    s->setViewImageIndex(3);
    // Each real change reaches both the tree node and the list row, node first.
    EXPECT_EQ(log.events, QStringList({"root/1 text a", "row caption a", "root/1 image 3", "row images 3"}));

    log.events.clear();
    // Attaching a new node deletes the old one first, then pushes only the current view image, 3,
    // onto the new one; the name is not sent.
    s->attachTreeNode(std::make_unique<FakeNode>(log, QStringLiteral("other")));
    EXPECT_EQ(log.events, QStringList({"root/1 deleted", "other image 3"}));

    // Items added while the list does not show them as children get no node; deleting an item deletes its.
    info.serverList()->setShowItemsAsChildren(false);
    EXPECT_EQ(info.serverList()->add()->treeNode(), nullptr);
    log.events.clear();
    // Removing item 0 deletes its node, the only event, and clears the data pointer of the row
    // that showed it.
    info.serverList()->remove(0);
    EXPECT_EQ(log.events, QStringList({"other deleted"}));
    EXPECT_EQ(list.rows.front().data, nullptr);
}

// ----------------------------------------------------------------------------------------- XML form

TEST(ListXml, WriterLayoutOrderAndWhatIsWritten)
{
    // Builds a small list whose expected XML below fixes element order, tab indentation and CR LF
    // line ends.
    TServerInfo info;
    info.setLoginURL(QStringLiteral("http://a/?x=1&y=2"));
    info.setCreateShortCut(false);
    info.setIDShowQQ(false);
    info.setIDMailReq(true);
    TServerItem *s = info.serverList()->add();
    s->setName(QStringLiteral("s1"));
    s->setGroupName(QStringLiteral("g"));
    s->setServerName(QStringLiteral("n"));
    s->setShownName(QStringLiteral("d"));
    s->setHost(QStringLiteral("h"));
    s->setPort(7000);
    s->setKey(QStringLiteral("k"));
    s->setEnable(false);
    s->setState(2);
    info.updateItems()->add()->setUrl(QStringLiteral("u"));
    info.updateItems()->item(0)->setDownKind(TupDownKind::dt360NetDisk);
    TSecurityFile *f = info.securityFiles()->add();
    f->setFileName(QStringLiteral("f"));
    f->setPassword(QStringLiteral("p"));

    // Compared as QString so a failure prints readable text. Empty texts are self-closing,
    // booleans are True or False, enumerations are names, and each collection starts with its
    // class in parentheses. Most properties appear even at their creation value, but of
    // CreateShortCut and the ID flags only the changed ones appear.
    EXPECT_EQ(QString::fromUtf8(info.toXml()),
              QString::fromUtf8(crlf("<TServerInfo>\n"
                                     "\t<LoginURL>http://a/?x=1&amp;y=2</LoginURL>\n"
                                     "\t<PayURL/>\n"
                                     "\t<HomeURL/>\n"
                                     "\t<ContactURL/>\n"
                                     "\t<EnabledMini>False</EnabledMini>\n"
                                     "\t<MiniURL/>\n"
                                     "\t<MiniPwd/>\n"
                                     "\t<ResFolder/>\n"
                                     "\t<ServerList>(TServerList)\n"
                                     "\t\t<TServerItem>\n"
                                     "\t\t\t<Name>s1</Name>\n"
                                     "\t\t\t<GroupName>g</GroupName>\n"
                                     "\t\t\t<ServerName>n</ServerName>\n"
                                     "\t\t\t<DisplayName>d</DisplayName>\n"
                                     "\t\t\t<Host>h</Host>\n"
                                     "\t\t\t<Port>7000</Port>\n"
                                     "\t\t\t<Key>k</Key>\n"
                                     "\t\t\t<ImageIndex>-1</ImageIndex>\n"
                                     "\t\t\t<Enable>False</Enable>\n"
                                     "\t\t\t<Srvid/>\n"
                                     "\t\t\t<State>2</State>\n"
                                     "\t\t\t<IP/>\n"
                                     "\t\t</TServerItem>\n"
                                     "\t</ServerList>\n"
                                     "\t<UpdateItems>(TUpdateItems)\n"
                                     "\t\t<TUpdateItem>\n"
                                     "\t\t\t<Url>u</Url>\n"
                                     "\t\t\t<Code/>\n"
                                     "\t\t\t<Zip>False</Zip>\n"
                                     "\t\t\t<Path/>\n"
                                     "\t\t\t<FileName/>\n"
                                     "\t\t\t<DownKind>dt360NetDisk</DownKind>\n"
                                     "\t\t\t<DownType>dtSystem</DownType>\n"
                                     "\t\t</TUpdateItem>\n"
                                     "\t</UpdateItems>\n"
                                     "\t<SecurityFiles>(TSecurityFiles)\n"
                                     "\t\t<TSecurityFile>\n"
                                     "\t\t\t<FileName>f</FileName>\n"
                                     "\t\t\t<Password>p</Password>\n"
                                     "\t\t</TSecurityFile>\n"
                                     "\t</SecurityFiles>\n"
                                     "\t<DisplaySize>ds1024</DisplaySize>\n"
                                     "\t<Do3D>True</Do3D>\n"
                                     "\t<VBlank>True</VBlank>\n"
                                     "\t<CreateShortCut>False</CreateShortCut>\n"
                                     "\t<FullScreen>False</FullScreen>\n"
                                     "\t<ClassicsUI>True</ClassicsUI>\n"
                                     "\t<LoginVerURL/>\n"
                                     "\t<LoginVerFile/>\n"
                                     "\t<LoginVerMD5/>\n"
                                     "\t<LoginVerKind>dkHttp</LoginVerKind>\n"
                                     "\t<LoginVerZip>False</LoginVerZip>\n"
                                     "\t<AutoClientType>True</AutoClientType>\n"
                                     "\t<ClientType>0</ClientType>\n"
                                     "\t<MaxClient>3</MaxClient>\n"
                                     "\t<AssistantKind>0</AssistantKind>\n"
                                     "\t<ClientFileName>Torvik合击.exe</ClientFileName>\n"
                                     "\t<IDMailReq>True</IDMailReq>\n"
                                     "\t<IDShowQQ>False</IDShowQQ>\n"
                                     "\t<SrvListurl/>\n"
                                     "\t<Modinfo>(TModinfo)</Modinfo>\n"
                                     "\t<Srvlist>(TSrvlist)</Srvlist>\n"
                                     "</TServerInfo>\n")));
}

TEST(ListXml, DeclaredDefaultsDecideWhetherAFlagIsWritten)
{
    // Every flag here is left out of the XML while at its creation value, and written once
    // flipped.
    const char *flags[] = {"CreateShortCut", "IDLetterNum", "IDFirstLetter", "IDShowName", "IDNameReq",
                           "IDShowBirth",    "IDBirthReq",  "IDShowQS",      "IDQSReq",    "IDShowMail",
                           "IDMailReq",      "IDShowQQ",    "IDQQReq",       "IDShowID",   "IDIDReq",
                           "IDShowMobile",   "IDMobileReq"};
    for (const char *flag : flags) {
        const QString name = QString::fromLatin1(flag);
        TServerInfo info;
        const QByteArray element = "<" + QByteArray(flag) + ">";
        EXPECT_FALSE(info.toXml().contains(element)) << flag;
        // The creation value decides which text must appear: a flag that starts true is expected
        // as False after the flip.
        const bool initial = info.property(name).toInt() != 0;
        info.setProperty(name, Value(!initial));
        EXPECT_TRUE(info.toXml().contains(element + (initial ? "False" : "True"))) << flag;
        TServerInfo back;
        // Reading back must restore the flipped value, since an absent element would leave the
        // creation value.
        back.loadXml(info.toXml());
        EXPECT_EQ(back.property(name).toInt() != 0, !initial) << flag;
    }
}

TEST(ListXml, ReaderRules)
{
    // Wraps an inner fragment in the root element, so each case lists only what it tests.
    const auto doc = [](const char *inner) { return QByteArray("<TServerInfo>") + inner + "</TServerInfo>"; };
    const struct Case {
        const char *name;
        QByteArray xml;
        std::function<void(const TServerInfo &)> check;
        int notes; // entries in the report
    } cases[] = {
        {"missing elements keep creation defaults", doc("<LoginURL>x</LoginURL>"),
         [](const TServerInfo &i) {
             // No element set MaxClient, the server list, ResFolder or CreateShortCut, so each
             // keeps its creation value; ResFolder stays empty rather than taking the default
             // folder.
             EXPECT_EQ(i.maxClient(), 3);
             EXPECT_EQ(i.serverList()->count(), 0);
             EXPECT_EQ(i.resFolder(), QString());
             EXPECT_TRUE(i.createShortCut());
         },
         0},
        {"names compared without regard to case", doc("<maxclient>9</maxclient><LOGINURL>u</LOGINURL>"),
         [](const TServerInfo &i) {
             EXPECT_EQ(i.maxClient(), 9);
             EXPECT_EQ(i.loginURL(), QStringLiteral("u"));
         },
         0},
        {"the first of two elements counts", doc("<MaxClient>5</MaxClient><MaxClient>6</MaxClient>"),
         [](const TServerInfo &i) { EXPECT_EQ(i.maxClient(), 5); }, 1},
        {"unknown elements and read-only properties are ignored",
         doc("<Future>1</Future><MaxClient>4</MaxClient><ServerList>(TServerList)<TServerItem><State>3</State>"
             "<StateText>x</StateText></TServerItem></ServerList>"),
         [](const TServerInfo &i) {
             // Future and the read-only StateText give one note each; the known elements around
             // them still load.
             EXPECT_EQ(i.maxClient(), 4);
             EXPECT_EQ(i.serverList()->item(0)->state(), 3);
         },
         2},
        {"integers that are not numbers of the range give 0",
         doc("<MaxClient>many</MaxClient><ClientType>300</ClientType><AssistantKind> 1 </AssistantKind>"),
         [](const TServerInfo &i) {
             // many is not a number and 300 is outside ClientType's range, so both become 0 with a
             // note each, while the spaces around 1 are accepted without a note.
             EXPECT_EQ(i.maxClient(), 0);
             EXPECT_EQ(i.clientType(), 0);
             EXPECT_EQ(i.assistantKind(), 1);
         },
         2},
        {"integers in plain digits and otherwise",
         doc("<ServerList>(TServerList)<TServerItem><Port>-7</Port><ImageIndex>0012</ImageIndex>"
             "<State>2147483648</State></TServerItem></ServerList><MaxClient>+5</MaxClient>"),
         [](const TServerInfo &i) {
             ASSERT_EQ(i.serverList()->count(), 1);
             // A minus sign, leading zeros and a plus sign are accepted, giving -7, 12 and 5.
             // 2147483648 is one above the largest 32-bit signed int, so State becomes 0 and gives
             // the single note.
             EXPECT_EQ(i.serverList()->item(0)->port(), -7);
             EXPECT_EQ(i.serverList()->item(0)->imageIndex(), 12);
             EXPECT_EQ(i.serverList()->item(0)->state(), 0);
             EXPECT_EQ(i.maxClient(), 5);
         },
         1},
        {"enumeration names without regard to case; unknown ones leave the value",
         doc("<DisplaySize>DS800</DisplaySize><Do3D>false</Do3D><VBlank>no</VBlank><LoginVerKind>dk360NetDisk</"
             "LoginVerKind>"),
         [](const TServerInfo &i) {
             // DS800 matches ds800 and false matches False. no is not a boolean name, and
             // dk360NetDisk is not among the declared names (the declared one is dt360NetDisk), so
             // VBlank and LoginVerKind keep their values, one note each.
             EXPECT_EQ(i.displaySize(), TDisplaySize::ds800);
             EXPECT_FALSE(i.do3D());
             EXPECT_TRUE(i.vBlank());
             EXPECT_EQ(i.loginVerKind(), TupDownKind::dkHttp);
         },
         2},
        {"an empty ResFolder element stores the default folder", doc("<ResFolder/>"),
         [](const TServerInfo &i) { EXPECT_EQ(i.resFolder(), QStringLiteral("OstraResource\\")); }, 0},
        {"items: element names not checked, missing values keep item defaults",
         doc("<ServerList>(TServerList)<a><Host>h1</Host></a><TServerItem><enable>False</enable></TServerItem></"
             "ServerList>"),
         [](const TServerInfo &i) {
             // The first item's element is named a yet still loads; its missing Enable and
             // ImageIndex keep the new-item values true and -1.
             ASSERT_EQ(i.serverList()->count(), 2);
             EXPECT_EQ(i.serverList()->item(0)->host(), QStringLiteral("h1"));
             EXPECT_TRUE(i.serverList()->item(0)->enable());
             EXPECT_EQ(i.serverList()->item(0)->imageIndex(), -1);
             EXPECT_FALSE(i.serverList()->item(1)->enable());
         },
         0},
        {"a collection whose text names another class is skipped",
         doc("<ServerList>(TUpdateItems)<TServerItem/></ServerList><UpdateItems>TUpdateItems<TUpdateItem/></"
             "UpdateItems>"
             "<SecurityFiles>\n\t(TSecurityFiles)\n\t<TSecurityFile/></SecurityFiles>"),
         [](const TServerInfo &i) {
             // ServerList names the wrong class and UpdateItems lacks the parentheses, so both are
             // skipped with a note each; the whitespace around (TSecurityFiles) is accepted.
             EXPECT_EQ(i.serverList()->count(), 0);
             EXPECT_EQ(i.updateItems()->count(), 0);
             EXPECT_EQ(i.securityFiles()->count(), 1);
         },
         2},
        {"root name, comments and a declaration do not matter",
         "<?xml version=\"1.0\" encoding=\"UTF-8\"?><!-- c --><Anything><MaxClient><!-- x -->7</MaxClient></Anything>",
         [](const TServerInfo &i) { EXPECT_EQ(i.maxClient(), 7); }, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Each case loads into a new list, so anything the case does not name holds its creation
        // value.
        TServerInfo info;
        XmlReadReport report;
        info.loadXml(c.xml, &report);
        c.check(info);
        // The notes are joined into the failure message so a wrong count shows what was reported.
        EXPECT_EQ(report.notes.size(), c.notes) << report.notes.join(u'\n').toStdString();
    }
}

TEST(ListXml, TextsComeBackExactly)
{
    // Markup characters and the CDATA end, each line-end kind, edge spaces, text of only
    // whitespace, a character outside the BMP and the list marker: each must come back as written
    // in both a list property and an item property.
    const QString texts[] = {
        QStringLiteral("<>&\"' ]]>"),   QStringLiteral("a\r\nb\nc\rd"), QStringLiteral("  padded  "),
        QStringLiteral(" \t "),         QStringLiteral("\r\n"),         QStringLiteral("传奇\U0001F600"),
        QStringLiteral("#ServerInfo#"),
    };
    for (const QString &text : texts) {
        TServerInfo info;
        info.setMiniURL(text);
        info.serverList()->add()->setHost(text);
        TServerInfo back;
        back.loadXml(info.toXml());
        EXPECT_EQ(back.miniURL(), text);
        EXPECT_EQ(back.serverList()->item(0)->host(), text);
    }
}

TEST(ListXml, TextsXmlCannotCarryAreRefusedOnSave)
{
    // A control character, a lone high surrogate and U+FFFF cannot appear in XML, so saving must
    // refuse the list.
    for (const QString &text :
         {QStringLiteral("a\x01"), QString(QChar(0xD800)) + QStringLiteral("x"), QString(QChar(0xFFFF))}) {
        TServerInfo info;
        info.serverList()->add();
        info.serverList()->add()->setHost(text);
        try {
            info.SaveToText();
            ADD_FAILURE() << "saved";
        } catch (const Error &e) {
            // The error names the path to the bad text with a zero-based index: the second server,
            // ServerList[1], holds it.
            EXPECT_TRUE(e.message().contains(QStringLiteral("ServerList[1].Host"))) << e.message().toStdString();
        }
    }
}

TEST(ListXml, HostileOrBrokenXmlFailsAndChangesNothing)
{
    // Entities that expand through nested declarations; both entity cases are expected to fail
    // with a message naming the DTD.
    const QByteArray laughs =
        "<!DOCTYPE r [<!ENTITY a \"aaaaaaaaaa\"><!ENTITY b \"&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;\">"
        "<!ENTITY c \"&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;\">]><TServerInfo><LoginURL>&c;</LoginURL></TServerInfo>";
    const QByteArray external =
        "<!DOCTYPE r [<!ENTITY x SYSTEM \"file:///etc/passwd\">]><TServerInfo><LoginURL>&x;</LoginURL></TServerInfo>";
    // 5000 unclosed levels of nesting, which must fail on depth rather than on the missing end
    // tags.
    QByteArray deep = "<TServerInfo>";
    for (int i = 0; i < 5000; ++i)
        deep += "<a>";
    QByteArray manyItems = "<TServerInfo><ServerList>(TServerList)";
    // The loop runs for 0 through 100000, giving 100001 items, one more than the limit the message
    // names.
    for (int i = 0; i <= 100000; ++i)
        manyItems += "<a/>";
    manyItems += "</ServerList></TServerInfo>";
    const struct {
        const char *name;
        QByteArray xml;
        const char *message;
    } cases[] = {
        {"entity expansion", laughs, "DTD"},
        {"external entity", external, "DTD"},
        {"undeclared entity", "<TServerInfo><LoginURL>&x;</LoginURL></TServerInfo>", "line 1"},
        {"deep nesting", deep, "nested more than"},
        {"huge text", "<TServerInfo><LoginURL>" + QByteArray(2 << 20, 'x') + "</LoginURL></TServerInfo>",
         "longer than"},
        {"too many items", manyItems, "more than 100000 items"},
        {"not well formed", "<TServerInfo><MaxClient>5</TServerInfo>", "line 1"},
        {"truncated", "<TServerInfo><ServerList>(TServerList)<TServerItem>", "line 1"},
        {"two roots", "<TServerInfo/><TServerInfo/>", "line 1"},
        {"empty", "", "end of document"},
    };
    // The huge-text case uses 2 << 20, that is 2,097,152 bytes of x, in one element.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        TServerInfo info;
        // The list holds data before the load so that an unchanged toXml afterwards proves a
        // failed load altered nothing.
        info.setLoginURL(QStringLiteral("keep"));
        info.serverList()->add()->setHost(QStringLiteral("h"));
        const QByteArray before = info.toXml();
        try {
            info.loadXml(c.xml);
            ADD_FAILURE() << "loaded";
        } catch (const Error &e) {
            EXPECT_TRUE(e.message().contains(QLatin1String(c.message))) << e.message().toStdString();
        }
        EXPECT_EQ(info.toXml(), before);
    }
}

TEST(ListXml, OtherObjectsRoundTripThroughTheSameStorage)
{
    // Color 0x123456 is written as decimal 1193046 and the style set as bracketed names; the
    // fields left unset are written at the font's own values.
    Font font;
    font.setStyle(Font::Bold | Font::Underline);
    font.setColor(0x123456);
    EXPECT_EQ(writeObjectXml(font), crlf("<TFont>\n\t<Color>1193046</Color>\n\t<Height>-12</Height>\n"
                                         "\t<Name>宋体</Name>\n\t<Style>[fsBold,fsUnderline]</Style>\n</TFont>\n"));
    Font back;
    readObjectXml(writeObjectXml(font), back);
    EXPECT_TRUE(back == font);
}

// ------------------------------------------------------------------------------------------ list text

TEST(ListFile, SaveAndLoadRoundTrip)
{
    // fillRich's list goes through two saves; each text must load back to the same XML and the
    // same item values.
    TServerInfo info;
    fillRich(info);
    const QString text = info.SaveToText();
    const QString again = info.SaveToText();
    EXPECT_NE(text, again); // a new IV each time
    for (const QString &t : {text, again}) {
        TServerInfo back;
        EXPECT_TRUE(back.LoadFromText(t));
        EXPECT_EQ(back.toXml(), info.toXml());
        EXPECT_TRUE(back.serverList()->item(0)->enable());
        EXPECT_FALSE(back.serverList()->item(1)->enable());
        EXPECT_EQ(back.serverList()->item(2)->srvid(), QStringLiteral("id2"));
        EXPECT_FALSE(back.updateItems()->item(0)->enable());
        EXPECT_EQ(back.miniURL(), info.miniURL());
    }
    // A new list comes back equal, except that its empty ResFolder element assigns the default folder.
    TServerInfo fresh, back;
    // fresh's XML holds an empty ResFolder element, which on load assigns the default folder;
    // giving fresh the same folder through its setter makes both XML forms equal.
    back.LoadFromText(fresh.SaveToText());
    EXPECT_EQ(back.resFolder(), QStringLiteral("OstraResource\\"));
    fresh.setResFolder(QString());
    EXPECT_EQ(back.toXml(), fresh.toXml());

    // The layers: base64 of IV + cipher, as long as the zlib stream, under the list key.
    const QByteArray bytes = base64DecodeGroups(text.toLatin1());
    // Decoding by hand must give back the exact XML, and re-encoding the bytes must give the saved
    // text itself, so the text holds nothing but base64 output.
    const QByteArray xml = zlibInflate(blowfishDecrypt(bytes, keys::listLoadKeyText()), kMaxListXmlSize);
    EXPECT_EQ(xml, info.toXml());
    EXPECT_EQ(text.toLatin1(), base64Encode(bytes));
}

TEST(ListFile, TheListIsFoundInFilesAndPages)
{
    TServerInfo info;
    // The list carries a home URL, so a successful load shows as homeURL changing from before.
    info.setHomeURL(QStringLiteral("http://home/"));
    const QString list = info.SaveToText();
    QString spaced;
    // spaced inserts a space after every 7 characters of the list, and broken splits it with a CR
    // LF after character 40.
    for (qsizetype i = 0; i < list.size(); i += 7)
        spaced += list.mid(i, 7) + QStringLiteral(" ");
    const QString broken = list.left(40) + QStringLiteral("\r\n") + list.mid(40);
    // Spaces inside a marked list are accepted when the markers hold the list alone. A third
    // marker on the line gives a failure, a single marker on a line is passed over, and markers
    // around nothing hold no list.
    const struct {
        const char *name;
        QString text;
        int result; // 1 loads, 0 holds no list, -1 fails
    } cases[] = {
        {"bare line", list + QStringLiteral("\r\n"), 1},
        {"blank lines around", QStringLiteral("\r\n \r\n\t") + list + QStringLiteral("\r\n\r\n  \r\n"), 1},
        {"page, markers on one line, spaces inside",
         QStringLiteral("<html>\r\n<p>x</p><div>#ServerInfo# ") + spaced +
             QStringLiteral(" #ServerInfo#</div> #ServerInfo#\r\n</html>"),
         -1},
        {"page, markers with the list alone",
         QStringLiteral("<html>\r\n#ServerInfo#") + spaced + QStringLiteral("#ServerInfo#\r\nend"), 1},
        {"marker pair on a later line",
         QStringLiteral("#ServerInfo# only one\r\nx #ServerInfo#") + list + QStringLiteral("#ServerInfo# y"), 1},
        {"broken over lines without markers", broken, -1},
        {"empty", QString(), 0},
        {"only spaces and line ends", QStringLiteral(" \r\n\t\r\n"), 0},
        {"only the markers", QStringLiteral("#ServerInfo##ServerInfo#"), 0},
        {"markers around spaces", QStringLiteral("a #ServerInfo#   #ServerInfo# b"), 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        TServerInfo target;
        // A case that loads nothing or fails must leave the target's home URL as it was.
        target.setHomeURL(QStringLiteral("before"));
        bool loaded = false;
        bool failed = false;
        try {
            loaded = target.LoadFromText(c.text);
        } catch (const Error &) {
            failed = true;
        }
        // Throwing counts as -1, a true result as 1 and false as 0.
        EXPECT_EQ(failed ? -1 : loaded ? 1 : 0, c.result);
        EXPECT_EQ(target.homeURL(), c.result == 1 ? QStringLiteral("http://home/") : QStringLiteral("before"));
    }
}

// The command line finds the list in an ASCII file's bytes; it must find what the text's way finds.
TEST(ListFile, AsciiFilesGiveTheListTheTextGives)
{
    // A new list's saved text is pure base64, so toLatin1 gives its bytes as an ASCII file would
    // hold them.
    const QByteArray list = TServerInfo().SaveToText().toLatin1();
    // The cases repeat the text tests in byte form and add lone LF and CR breaks, overlapping
    // markers and a NUL byte.
    const QByteArray cases[] = {
        list + "\r\n",
        "\r\n \r\n\t" + list + "\r\n\r\n  \r\n",
        list.left(40) + "\n" + list.mid(40, 20) + "\r" + list.mid(60) + "\n", // lone LF and CR inside
        list.left(40) + "\r\n" + list.mid(40) + "\r\n",
        "<p>#ServerInfo# " + list + " #ServerInfo#</p> #ServerInfo#\nend",
        "#ServerInfo# one\rx #ServerInfo#" + list + "#ServerInfo# y",
        "#ServerInfo#ServerInfo#\n#ServerInfo#ServerInfo#ServerInfo#" + list + "#ServerInfo#",
        "#ServerInfo##ServerInfo#",
        "a #ServerInfo#  \t #ServerInfo# b",
        "",
        " \r\n\t\r",
        QByteArray("x\0y", 3),
    };
    for (const QByteArray &file : cases) {
        SCOPED_TRACE(file.left(60).toStdString());
        QByteArrayView found;
        QByteArray storage;
        // Every case, even one holding no list, must be accepted and give the same bytes the text
        // path finds after conversion to the ANSI code page.
        ASSERT_TRUE(findAsciiListText(file, &found, &storage));
        EXPECT_EQ(found, ansi::fromUnicode(findListText(listFileText(file))));
    }
    QByteArrayView found;
    QByteArray storage;
    // A non-ASCII byte anywhere, even after the list, or a UTF-8 byte-order mark makes the byte
    // path decline the file.
    EXPECT_FALSE(findAsciiListText(list + "\r\n\xE4\xB8\xAD", &found, &storage));
    EXPECT_FALSE(findAsciiListText("\xEF\xBB\xBF" + list, &found, &storage));
}

TEST(ListFile, DamagedOrForeignListsFailAndChangeNothing)
{
    TServerInfo info;
    fillRich(info);
    // good is the decoded IV and cipher of a real list; each case damages or replaces it before
    // re-encoding.
    const QByteArray good = base64DecodeGroups(info.SaveToText().toLatin1());
    QByteArray flipped = good;
    // XOR with 0x55 changes four bits of the middle byte.
    flipped[flipped.size() / 2] = char(flipped[flipped.size() / 2] ^ 0x55);
    // encodeListLayers puts arbitrary content under the list's layers, so these two cases fail on
    // the content itself rather than on the layers.
    const QByteArray notXml = encodeListLayers("this is not XML");
    const QByteArray bomb = encodeListLayers(QByteArray(kMaxListXmlSize + 1, ' '));
    const struct {
        const char *name;
        QByteArray bytes;
        const char *message;
    } cases[] = {
        {"truncated", good.left(good.size() - 5), "not a launcher list"},
        {"one byte changed", flipped, "not a launcher list"},
        {"shorter than the IV", good.left(5), "not a launcher list"},
        {"nothing after decoding", QByteArray(), "not a launcher list"},
        {"not XML inside", notXml, "XML is damaged"},
        {"inflates beyond the bound", bomb, "inflates to more than"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        TServerInfo target;
        target.setLoginURL(QStringLiteral("keep"));
        try {
            // Each byte string is re-encoded with one extra = at the end before loading.
            target.LoadFromText(QString::fromLatin1(base64Encode(c.bytes)) + QStringLiteral("="));
            ADD_FAILURE() << "loaded";
        } catch (const Error &e) {
            EXPECT_TRUE(e.message().contains(QLatin1String(c.message))) << e.message().toStdString();
        }
        // A failed load leaves the target's login URL and empty server list as they were.
        EXPECT_EQ(target.loginURL(), QStringLiteral("keep"));
        EXPECT_EQ(target.serverList()->count(), 0);
    }

    // A list saved under another key.
    const QString text = info.SaveToText();
    // For this scope the load key is a different sealed key text, so a list saved under the
    // default key must throw.
    EnvGuard load("VORN_KEY_LIST_LOAD", sealedKey(QStringLiteral("a different list key text")));
    TServerInfo target;
    EXPECT_THROW(target.LoadFromText(text), Error);
    EXPECT_EQ(target.serverList()->count(), 0);
}

TEST(ListFile, KeysComeFromTheEnvironment)
{
    const QString keyText = QStringLiteral("test key text of the launcher list, long enough to be hashed");
    // The master password is replaced before sealedKey runs, so both list keys are sealed under
    // the new master, as the variables expect.
    EnvGuard master("VORN_KEY_MASTER", "an operator's own master password");
    EnvGuard save("VORN_KEY_LIST_SAVE", sealedKey(keyText));
    EnvGuard load("VORN_KEY_LIST_LOAD", sealedKey(keyText));
    TServerInfo info;
    fillRich(info);
    const QByteArray bytes = base64DecodeGroups(info.SaveToText().toLatin1());
    // Decrypting with the plain key text shows the save used the key from the environment.
    EXPECT_EQ(zlibInflate(blowfishDecrypt(bytes, keyText), kMaxListXmlSize), info.toXml());
    TServerInfo back;
    // Loading the same bytes back with the environment's load key restores the list.
    EXPECT_TRUE(back.LoadFromText(QString::fromLatin1(base64Encode(bytes))));
    EXPECT_EQ(back.toXml(), info.toXml());
}

TEST(ListFile, LoadingReplacesTheWholeDocument)
{
    // What a list leaves out comes from a new list, not from the document loaded before.
    TServerInfo info;
    // Each of these differs from a new list; after loading a list that omits them, they must all
    // be back at creation values, and the folder at the default folder set by the empty element.
    info.setCreateShortCut(false);
    info.setIDShowName(false);
    info.setResFolder(QStringLiteral("Old\\"));
    info.securityFiles()->add()->setFileName(QStringLiteral("old.wil"));
    info.serverList()->add();
    TServerInfo other;
    other.serverList()->add()->setHost(QStringLiteral("new"));
    int changes = 0;
    info.onChange = [&] { ++changes; };
    EXPECT_TRUE(info.LoadFromText(other.SaveToText()));
    EXPECT_TRUE(info.createShortCut());
    EXPECT_TRUE(info.idShowName());
    EXPECT_EQ(info.resFolder(), QStringLiteral("OstraResource\\"));
    EXPECT_EQ(info.securityFiles()->count(), 0);
    ASSERT_EQ(info.serverList()->count(), 1);
    EXPECT_EQ(info.serverList()->item(0)->host(), QStringLiteral("new"));
    // Each loaded item's collection pointer is info's own server list.
    EXPECT_EQ(info.serverList()->item(0)->collection(), info.serverList());
    // The onChange set before loading must fire at least once.
    EXPECT_GT(changes, 0);
}

TEST(ListFile, FilesAsTheEditorWritesAndReadsThem)
{
    QTemporaryDir dir;
    // saveListFile writes one line of base64 characters ended by CR LF, with no other line breaks.
    const QString path = dir.filePath(QStringLiteral("list.txt"));
    TServerInfo info;
    fillRich(info);
    saveListFile(info, path);
    const QByteArray bytes = fileBytes(path);
    EXPECT_TRUE(bytes.endsWith("\r\n"));
    EXPECT_EQ(bytes.count('\n'), 1);
    EXPECT_EQ(bytes.count('\r'), 1);
    // chopped(2) drops the final CR LF before the alphabet check.
    for (char c : bytes.chopped(2))
        ASSERT_TRUE(QByteArray("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/=").contains(c));

    TServerInfo back;
    EXPECT_TRUE(loadListFile(path, back));
    EXPECT_EQ(back.toXml(), info.toXml());

    // A byte-order mark selects the encoding.
    const QString line = QString::fromLatin1(bytes.chopped(2));
    // A UTF-16LE file: FF FE mark, then each code unit low byte first, with the list surrounded by
    // CR LF.
    QByteArray utf16 = "\xFF\xFE";
    for (QChar c : QStringLiteral("\r\n") + line + QStringLiteral("\r\n"))
        utf16.append(char(c.unicode() & 0xFF)).append(char(c.unicode() >> 8));
    writeFile(dir.filePath(QStringLiteral("utf16.txt")), utf16);
    // The same line after a UTF-8 byte-order mark.
    writeFile(dir.filePath(QStringLiteral("utf8.txt")), "\xEF\xBB\xBF" + bytes);
    writeFile(dir.filePath(QStringLiteral("none.txt")), "<html>no list here</html>\r\n");
    for (const char *name : {"utf16.txt", "utf8.txt"}) {
        TServerInfo t;
        EXPECT_TRUE(loadListFile(dir.filePath(QString::fromLatin1(name)), t)) << name;
        EXPECT_EQ(t.serverList()->count(), 3) << name;
    }
    TServerInfo none;
    // Text with no list throws, a file of only line ends returns false, and a missing file throws.
    EXPECT_THROW(loadListFile(dir.filePath(QStringLiteral("none.txt")), none), Error);
    writeFile(dir.filePath(QStringLiteral("empty.txt")), "\r\n\r\n");
    EXPECT_FALSE(loadListFile(dir.filePath(QStringLiteral("empty.txt")), none));
    EXPECT_THROW(loadListFile(dir.filePath(QStringLiteral("missing.txt")), none), Error);

    // A save that cannot complete leaves the old file as it was.
    EXPECT_THROW(saveListFile(info, dir.filePath(QStringLiteral("no/such/dir/list.txt"))), Error);
    // A directory that does not exist makes the save throw.
    const QString kept = dir.filePath(QStringLiteral("kept.txt"));
    saveListFile(TServerInfo(), kept);
    const QByteArray old = fileBytes(kept);
    // A host of U+0001, which XML cannot hold, makes the second save throw after the first
    // succeeded; the file must still hold the first save's bytes.
    info.serverList()->item(0)->setHost(QString(QChar(1)));
    EXPECT_THROW(saveListFile(info, kept), Error);
    EXPECT_EQ(fileBytes(kept), old);
}
