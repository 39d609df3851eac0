#pragma once
// The launcher list in memory: TServerInfo with its servers, update items and data-file passwords, the
// client and registration settings, and the enumerations they use. Published property names are the
// element names of the list's XML and are spelled exactly so.
#include "framework/xmlstorage.h"
#include "launcherlist/tucollection.h"

#include <QIODevice>
#include <QStringList>

namespace vorn {

// Download method of an update item and of the launcher's own update. The third name is spelled "dt", not
// "dk": that is its stored name.
enum class TupDownKind { dkHttp, dkBAIDUNetDisk, dt360NetDisk, dkFtp, dkAlbum };
// Priority of an update item.
enum class TutDownType { dtSystem, dtBackground, dtDownIfNeed };
// Default resolution of the game client.
enum class TDisplaySize { dsNormal, ds1024, ds800 };

namespace listtypes {
const TypeInfo *TupDownKind();
const TypeInfo *TutDownType();
const TypeInfo *TDisplaySize();
// An 8-bit text: what it holds must fit the system ANSI code page (see TServerItem::setKey).
const TypeInfo *AnsiString();
} // namespace listtypes

// The texts the editor shows for the values, in value order.
QStringList downKindTexts();
QStringList downTypeTexts();
QStringList displaySizeTexts();
QStringList clientTypeTexts();    // ClientType 0, 1, 2
QStringList assistantKindTexts(); // AssistantKind 0, 1

// One game server.
class TServerItem : public TuCollectionItem {
    VORN_CLASS
public:
    TServerItem() = default;

    QString groupName() const { return m_groupName; }
    void setGroupName(const QString &v) { set(m_groupName, v, QStringLiteral("GroupName")); }
    QString serverName() const { return m_serverName; }
    void setServerName(const QString &v) { set(m_serverName, v, QStringLiteral("ServerName")); }
    // "DisplayName", the name players see (displayName() is the item's label in editors).
    QString shownName() const { return m_displayName; }
    void setShownName(const QString &v) { set(m_displayName, v, QStringLiteral("DisplayName")); }
    QString host() const { return m_host; }
    void setHost(const QString &v) { set(m_host, v, QStringLiteral("Host")); }
    qint32 port() const { return m_port; }
    void setPort(qint32 v) { set(m_port, v, QStringLiteral("Port")); }
    // The packet password, an 8-bit text: characters the ANSI code page cannot hold become '?'.
    QString key() const { return m_key; }
    void setKey(const QString &v);
    qint32 imageIndex() const { return m_imageIndex; } // the server's image (-1 at creation)
    void setImageIndex(qint32 v) { set(m_imageIndex, v, QStringLiteral("ImageIndex")); }
    QString srvid() const { return m_srvid; }
    void setSrvid(const QString &v) { set(m_srvid, v, QStringLiteral("Srvid")); }
    qint32 state() const { return m_state; }
    void setState(qint32 v) { set(m_state, v, QStringLiteral("State")); }
    // "-新服", "-畅通", "-爆满", "-维护" for states 1 to 4, else empty. Read-only, not stored.
    QString stateText() const;
    QString ip() const { return m_ip; }
    void setIP(const QString &v) { set(m_ip, v, QStringLiteral("IP")); }

    // Copies Name, the enabled flag, Port, Host, ServerName, GroupName, Key, DisplayName and ImageIndex;
    // Srvid, State and IP stay this server's own.
    void assign(const Persistent &source) override;

private:
    // The name comes as a literal's string, which costs no allocation: loading a list sets every value.
    template <class T> void set(T &field, const T &v, const QString &name)
    {
        if (field == v)
            return;
        field = v;
        changed(name);
    }

    QString m_groupName, m_serverName, m_displayName, m_host, m_key, m_srvid, m_ip;
    qint32 m_port = 0, m_imageIndex = -1, m_state = 0;
};

// One file the launcher downloads.
class TUpdateItem : public TuCollectionItem {
    VORN_CLASS
public:
    TUpdateItem() = default;

    QString url() const { return m_url; }
    void setUrl(const QString &v) { set(m_url, v, QStringLiteral("Url")); }
    QString code() const { return m_code; } // MD5, 32 upper-case hexadecimal digits
    void setCode(const QString &v) { set(m_code, v, QStringLiteral("Code")); }
    bool zip() const { return m_zip; }
    void setZip(bool v) { set(m_zip, v, QStringLiteral("Zip")); }
    QString path() const { return m_path; }
    void setPath(const QString &v) { set(m_path, v, QStringLiteral("Path")); }
    QString fileName() const { return m_fileName; }
    void setFileName(const QString &v) { set(m_fileName, v, QStringLiteral("FileName")); }
    TupDownKind downKind() const { return m_downKind; }
    void setDownKind(TupDownKind v) { set(m_downKind, v, QStringLiteral("DownKind")); }
    TutDownType downType() const { return m_downType; }
    void setDownType(TutDownType v) { set(m_downType, v, QStringLiteral("DownType")); }

    // Copies every property.
    void assign(const Persistent &source) override;

private:
    // The name comes as a literal's string, which costs no allocation: loading a list sets every value.
    template <class T> void set(T &field, const T &v, const QString &name)
    {
        if (field == v)
            return;
        field = v;
        changed(name);
    }

    QString m_url, m_code, m_path, m_fileName;
    bool m_zip = false;
    TupDownKind m_downKind = TupDownKind::dkHttp;
    TutDownType m_downType = TutDownType::dtSystem;
};

// One protected data file and its password.
class TSecurityFile : public TuCollectionItem {
    VORN_CLASS
public:
    TSecurityFile() = default;

    QString fileName() const { return m_fileName; }
    void setFileName(const QString &v);
    QString password() const { return m_password; }
    void setPassword(const QString &v);

    // Copies Name, the enabled flag, FileName and Password.
    void assign(const Persistent &source) override;

private:
    QString m_fileName, m_password;
};

// A list of one item class: it makes items of that class and hands them out as that class.
template <class Item> class TuCollectionOf : public TuCollection {
public:
    explicit TuCollectionOf(Persistent *owner)
        : TuCollection(
              Item::staticClassInfo(), [] { return std::make_unique<Item>(); }, owner)
    {
    }
    Item *add() { return static_cast<Item *>(TuCollection::add()); }
    Item *item(int i) const { return static_cast<Item *>(Collection::item(i)); }
};

class TServerList : public TuCollectionOf<TServerItem> {
    VORN_CLASS
public:
    explicit TServerList(Persistent *owner = nullptr) : TuCollectionOf(owner) {}
};

class TUpdateItems : public TuCollectionOf<TUpdateItem> {
    VORN_CLASS
public:
    explicit TUpdateItems(Persistent *owner = nullptr) : TuCollectionOf(owner) {}
};

class TSecurityFiles : public TuCollectionOf<TSecurityFile> {
    VORN_CLASS
public:
    explicit TSecurityFiles(Persistent *owner = nullptr) : TuCollectionOf(owner) {}
};

// Placeholders without published properties: they exist so that the list carries their two elements.
class TModinfo : public Persistent {
    VORN_CLASS
public:
    TModinfo() = default;
};

class TSrvlist : public Persistent {
    VORN_CLASS
public:
    TSrvlist() = default;
};

class TServerInfo : public Persistent {
    VORN_CLASS
public:
    TServerInfo();
    ~TServerInfo() override;

    // --- web addresses and micro-client
    QString loginURL() const { return m_f.loginURL; }
    void setLoginURL(const QString &v) { set(m_f.loginURL, v, QStringLiteral("LoginURL")); }
    QString payURL() const { return m_f.payURL; }
    void setPayURL(const QString &v) { set(m_f.payURL, v, QStringLiteral("PayURL")); }
    QString homeURL() const { return m_f.homeURL; }
    void setHomeURL(const QString &v) { set(m_f.homeURL, v, QStringLiteral("HomeURL")); }
    QString contactURL() const { return m_f.contactURL; }
    void setContactURL(const QString &v) { set(m_f.contactURL, v, QStringLiteral("ContactURL")); }
    bool enabledMini() const { return m_f.enabledMini; }
    void setEnabledMini(bool v) { set(m_f.enabledMini, v, QStringLiteral("EnabledMini")); }
    QString miniURL() const { return m_f.miniURL; } // one address per line
    void setMiniURL(const QString &v) { set(m_f.miniURL, v, QStringLiteral("MiniURL")); }
    QString miniPwd() const { return m_f.miniPwd; }
    void setMiniPwd(const QString &v) { set(m_f.miniPwd, v, QStringLiteral("MiniPwd")); }
    // Empty at creation; assigning the empty text stores "OstraResource\" instead.
    QString resFolder() const { return m_f.resFolder; }
    void setResFolder(const QString &v);

    // --- the three lists (owned)
    TServerList *serverList() const { return m_serverList.get(); }
    TUpdateItems *updateItems() const { return m_updateItems.get(); }
    TSecurityFiles *securityFiles() const { return m_securityFiles.get(); }

    // --- client settings
    TDisplaySize displaySize() const { return m_f.displaySize; }
    void setDisplaySize(TDisplaySize v) { set(m_f.displaySize, v, QStringLiteral("DisplaySize")); }
    bool do3D() const { return m_f.do3D; }
    void setDo3D(bool v) { set(m_f.do3D, v, QStringLiteral("Do3D")); }
    bool vBlank() const { return m_f.vBlank; }
    void setVBlank(bool v) { set(m_f.vBlank, v, QStringLiteral("VBlank")); }
    bool createShortCut() const { return m_f.createShortCut; }
    void setCreateShortCut(bool v) { set(m_f.createShortCut, v, QStringLiteral("CreateShortCut")); }
    bool fullScreen() const { return m_f.fullScreen; }
    void setFullScreen(bool v) { set(m_f.fullScreen, v, QStringLiteral("FullScreen")); }
    bool classicsUI() const { return m_f.classicsUI; }
    void setClassicsUI(bool v) { set(m_f.classicsUI, v, QStringLiteral("ClassicsUI")); }

    // --- the launcher's own update
    QString loginVerURL() const { return m_f.loginVerURL; }
    void setLoginVerURL(const QString &v) { set(m_f.loginVerURL, v, QStringLiteral("LoginVerURL")); }
    QString loginVerFile() const { return m_f.loginVerFile; }
    void setLoginVerFile(const QString &v) { set(m_f.loginVerFile, v, QStringLiteral("LoginVerFile")); }
    QString loginVerMD5() const { return m_f.loginVerMD5; }
    void setLoginVerMD5(const QString &v) { set(m_f.loginVerMD5, v, QStringLiteral("LoginVerMD5")); }
    TupDownKind loginVerKind() const { return m_f.loginVerKind; }
    void setLoginVerKind(TupDownKind v) { set(m_f.loginVerKind, v, QStringLiteral("LoginVerKind")); }
    bool loginVerZip() const { return m_f.loginVerZip; }
    void setLoginVerZip(bool v) { set(m_f.loginVerZip, v, QStringLiteral("LoginVerZip")); }

    // --- client style
    bool autoClientType() const { return m_f.autoClientType; }
    void setAutoClientType(bool v) { set(m_f.autoClientType, v, QStringLiteral("AutoClientType")); }
    quint8 clientType() const { return m_f.clientType; }
    void setClientType(quint8 v) { set(m_f.clientType, v, QStringLiteral("ClientType")); }
    quint8 maxClient() const { return m_f.maxClient; }
    void setMaxClient(quint8 v) { set(m_f.maxClient, v, QStringLiteral("MaxClient")); }
    quint8 assistantKind() const { return m_f.assistantKind; }
    void setAssistantKind(quint8 v) { set(m_f.assistantKind, v, QStringLiteral("AssistantKind")); }
    QString clientFileName() const { return m_f.clientFileName; }
    void setClientFileName(const QString &v) { set(m_f.clientFileName, v, QStringLiteral("ClientFileName")); }

    // --- account registration rules
    bool idLetterNum() const { return m_f.idLetterNum; }
    void setIDLetterNum(bool v) { set(m_f.idLetterNum, v, QStringLiteral("IDLetterNum")); }
    bool idFirstLetter() const { return m_f.idFirstLetter; }
    void setIDFirstLetter(bool v) { set(m_f.idFirstLetter, v, QStringLiteral("IDFirstLetter")); }
    bool idShowName() const { return m_f.idShowName; }
    void setIDShowName(bool v) { set(m_f.idShowName, v, QStringLiteral("IDShowName")); }
    bool idNameReq() const { return m_f.idNameReq; }
    void setIDNameReq(bool v) { set(m_f.idNameReq, v, QStringLiteral("IDNameReq")); }
    bool idShowBirth() const { return m_f.idShowBirth; }
    void setIDShowBirth(bool v) { set(m_f.idShowBirth, v, QStringLiteral("IDShowBirth")); }
    bool idBirthReq() const { return m_f.idBirthReq; }
    void setIDBirthReq(bool v) { set(m_f.idBirthReq, v, QStringLiteral("IDBirthReq")); }
    bool idShowQS() const { return m_f.idShowQS; }
    void setIDShowQS(bool v) { set(m_f.idShowQS, v, QStringLiteral("IDShowQS")); }
    bool idQSReq() const { return m_f.idQSReq; }
    void setIDQSReq(bool v) { set(m_f.idQSReq, v, QStringLiteral("IDQSReq")); }
    bool idShowMail() const { return m_f.idShowMail; }
    void setIDShowMail(bool v) { set(m_f.idShowMail, v, QStringLiteral("IDShowMail")); }
    bool idMailReq() const { return m_f.idMailReq; }
    void setIDMailReq(bool v) { set(m_f.idMailReq, v, QStringLiteral("IDMailReq")); }
    bool idShowQQ() const { return m_f.idShowQQ; }
    void setIDShowQQ(bool v) { set(m_f.idShowQQ, v, QStringLiteral("IDShowQQ")); }
    bool idQQReq() const { return m_f.idQQReq; }
    void setIDQQReq(bool v) { set(m_f.idQQReq, v, QStringLiteral("IDQQReq")); }
    bool idShowID() const { return m_f.idShowID; }
    void setIDShowID(bool v) { set(m_f.idShowID, v, QStringLiteral("IDShowID")); }
    bool idIDReq() const { return m_f.idIDReq; }
    void setIDIDReq(bool v) { set(m_f.idIDReq, v, QStringLiteral("IDIDReq")); }
    bool idShowMobile() const { return m_f.idShowMobile; }
    void setIDShowMobile(bool v) { set(m_f.idShowMobile, v, QStringLiteral("IDShowMobile")); }
    bool idMobileReq() const { return m_f.idMobileReq; }
    void setIDMobileReq(bool v) { set(m_f.idMobileReq, v, QStringLiteral("IDMobileReq")); }

    QString srvListurl() const { return m_f.srvListurl; }
    void setSrvListurl(const QString &v) { set(m_f.srvListurl, v, QStringLiteral("SrvListurl")); }
    TModinfo *modinfo() const { return m_modinfo.get(); }
    TSrvlist *srvlist() const { return m_srvlist.get(); }

    // Empties UpdateItems and ServerList and the four web addresses, MiniPwd and MiniURL, and sets
    // ClassicsUI, VBlank and Do3D True, FullScreen and EnabledMini False, DisplaySize ds1024 and
    // AssistantKind 0. Everything else keeps its value.
    void Clear();

    // Copies every property and the items of the three lists as they are (Srvid, State and IP included).
    void assign(const Persistent &source) override;

    // --- the list file (serverlistfile.cpp; layers and bounds in docs/launcher-list.md)

    // Writes the enciphered, compressed XML at the device's current position. Throws Error when the
    // list holds a text that XML cannot carry or the device refuses the bytes.
    void SaveToStream(QIODevice &destination) const;
    // The base64 text of SaveToStream's bytes, without line breaks.
    QString SaveToText() const;
    // Reads the enciphered, compressed XML from the device's start. Throws Error for data that is not a
    // list under the loading key, is damaged or passes a bound; the object is then left as it was. On
    // success the object holds what the list says and, for what the list leaves out, the values of a new
    // TServerInfo.
    void LoadFromStream(QIODevice &source, XmlReadReport *report = nullptr);
    // Finds the list in a whole text (the bare base64 line, or the text between two "#ServerInfo#" markers
    // on one line) and loads it as LoadFromStream does. Returns false, and changes nothing, when the text
    // holds no list; throws Error as LoadFromStream.
    bool LoadFromText(const QString &text, XmlReadReport *report = nullptr);

    // The XML alone (layer 5), and loading from it with the same all-or-nothing rule.
    QByteArray toXml() const;
    void loadXml(QByteArrayView xml, XmlReadReport *report = nullptr);

    // Replaces this object's content by `other`'s; `other` is left with this object's old items.
    void takeContent(TServerInfo &other);

private:
    // The name comes as a literal's string, which costs no allocation: loading a list sets every value.
    template <class T> void set(T &field, const T &v, const QString &name)
    {
        if (field == v)
            return;
        field = v;
        changed(name);
    }

    // The plain values, kept together so that loading can hand over a complete result at once.
    struct Fields {
        QString loginURL, payURL, homeURL, contactURL;
        bool enabledMini = false;
        QString miniURL, miniPwd, resFolder;
        TDisplaySize displaySize = TDisplaySize::ds1024;
        bool do3D = true, vBlank = true, createShortCut = true, fullScreen = false, classicsUI = true;
        QString loginVerURL, loginVerFile, loginVerMD5;
        TupDownKind loginVerKind = TupDownKind::dkHttp;
        bool loginVerZip = false, autoClientType = true;
        quint8 clientType = 0, maxClient = 3, assistantKind = 0;
        QString clientFileName;
        bool idLetterNum = false, idFirstLetter = false, idShowName = true, idNameReq = false, idShowBirth = true,
             idBirthReq = false, idShowQS = true, idQSReq = false, idShowMail = true, idMailReq = false,
             idShowQQ = true, idQQReq = false, idShowID = true, idIDReq = false, idShowMobile = true,
             idMobileReq = false;
        QString srvListurl;
    };

    Fields m_f;
    std::unique_ptr<TServerList> m_serverList;
    std::unique_ptr<TUpdateItems> m_updateItems;
    std::unique_ptr<TSecurityFiles> m_securityFiles;
    std::unique_ptr<TModinfo> m_modinfo;
    std::unique_ptr<TSrvlist> m_srvlist;
};

} // namespace vorn
