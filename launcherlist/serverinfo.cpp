/*
 * Describes the launcher list's server, update and security-file items, their collections and the
 * TServerInfo root to the class framework, so that properties can be read and written by name.
 * Each type description is built once, in a function-local static, on first use. Setters go
 * through set() or changed() with the property's name, and TServerInfo reports a change in any of
 * its three collections as a change of its own. assign copies content between objects, and
 * takeContent swaps it.
 */
#include "launcherlist/serverinfo.h"

#include "framework/classbuilder.h"
#include "platform/ansicodepage.h"

namespace vorn {

namespace listtypes {

// Value names in order, so index 0 is dkHttp and index 4 is dkAlbum. The static gives one shared
// TypeInfo, which TUpdateItem's DownKind and TServerInfo's LoginVerKind both use.
const TypeInfo *TupDownKind()
{
    static const TypeInfo *t =
        types::makeEnum(QStringLiteral("TupDownKind"),
                        {QStringLiteral("dkHttp"), QStringLiteral("dkBAIDUNetDisk"), QStringLiteral("dt360NetDisk"),
                         QStringLiteral("dkFtp"), QStringLiteral("dkAlbum")});
    return t;
}

// Three values, 0 to 2, paired with the three captions of downTypeTexts.
const TypeInfo *TutDownType()
{
    static const TypeInfo *t =
        types::makeEnum(QStringLiteral("TutDownType"),
                        {QStringLiteral("dtSystem"), QStringLiteral("dtBackground"), QStringLiteral("dtDownIfNeed")});
    return t;
}

// Three values. Clear selects ds1024, which is index 1.
const TypeInfo *TDisplaySize()
{
    static const TypeInfo *t =
        types::makeEnum(QStringLiteral("TDisplaySize"),
                        {QStringLiteral("dsNormal"), QStringLiteral("ds1024"), QStringLiteral("ds800")});
    return t;
}

// A string-kind type that differs from types::String only by its name; here only the Key property
// uses it. The TypeInfo is held by value in the static, so the returned address stays valid for
// the whole run.
const TypeInfo *AnsiString()
{
    static const TypeInfo t = [] {
        TypeInfo s;
        s.name = QStringLiteral("AnsiString");
        s.kind = TypeKind::String;
        return s;
    }();
    return &t;
}

} // namespace listtypes

// One caption for each TupDownKind value, in the enum's order: caption i names value i, five of
// each.
QStringList downKindTexts()
{
    return {QStringLiteral("HTTP"), QStringLiteral("百度网盘"), QStringLiteral("360网盘"), QStringLiteral("FTP"),
            QStringLiteral("百度相册")};
}

// One caption for each TutDownType value, in the enum's order.
QStringList downTypeTexts()
{
    return {QStringLiteral("必要更新（更新完成才可进入游戏）"),
            QStringLiteral("后台更新（必要更新完成后开始更新，可边游戏边更新）"),
            QStringLiteral("需要时更新（客户端需要使用时再更新）")};
}

// One caption for each TDisplaySize value, in order; the first caption stands for dsNormal.
QStringList displaySizeTexts()
{
    return {QStringLiteral("无"), QStringLiteral("1024X768"), QStringLiteral("800X600")};
}

// Three captions for the ClientType byte property; no enum type in this file pairs with them.
QStringList clientTypeTexts()
{
    return {QStringLiteral("默认(三职业老版登陆)"), QStringLiteral("新Torvik(战法道刺四职业登陆器)"),
            QStringLiteral("归来版(战法道刺弓僧六职业登陆器)")};
}

QStringList assistantKindTexts()
{
    return {QStringLiteral("默认样式"), QStringLiteral("仿及时雨样式")};
}

// ---------------------------------------------------------------- TServerItem

const ClassInfo &TServerItem::staticClassInfo()
{
    using C = TServerItem;
    // Properties are registered in this order, and enableProp() falls between ImageIndex and
    // Srvid. StateText is given no setter, so it can only be read; its value is derived from
    // State.
    static const ClassInfo ci = ClassBuilder<C>("TServerItem", &TuCollectionItem::staticClassInfo())
                                    .prop("GroupName", types::String(), &C::groupName, &C::setGroupName)
                                    .prop("ServerName", types::String(), &C::serverName, &C::setServerName)
                                    .prop("DisplayName", types::String(), &C::shownName, &C::setShownName)
                                    .prop("Host", types::String(), &C::host, &C::setHost)
                                    .prop("Port", types::Integer(), &C::port, &C::setPort)
                                    .prop("Key", listtypes::AnsiString(), &C::key, &C::setKey)
                                    .prop("ImageIndex", types::Integer(), &C::imageIndex, &C::setImageIndex)
                                    .add(enableProp())
                                    .prop("Srvid", types::String(), &C::srvid, &C::setSrvid)
                                    .prop("State", types::Integer(), &C::state, &C::setState)
                                    .prop("StateText", types::String(), &C::stateText, nullptr)
                                    .prop("IP", types::String(), &C::ip, &C::setIP)
                                    .build();
    return ci;
}

// Pure ASCII text is stored as it is. Any other text goes through ansi::fromUnicode and back, so
// characters the code page cannot hold are stored as that round trip returns them. The value kept
// is therefore the same one the launcher reads. Once a non-ASCII character is found, the && stops
// the remaining comparisons.
void TServerItem::setKey(const QString &v)
{
    bool ascii = true;
    for (QChar c : v)
        ascii = ascii && c.unicode() < 0x80;
    // The launcher holds the key as 8-bit text; keep what it will see.
    set(m_key, ascii ? v : ansi::toUnicode(ansi::fromUnicode(v)), QStringLiteral("Key"));
}

// State 1 to 4 each map to a caption suffix; 0, negative values and anything above 4 give an empty
// string.
QString TServerItem::stateText() const
{
    switch (m_state) {
    case 1:
        return QStringLiteral("-新服");
    case 2:
        return QStringLiteral("-畅通");
    case 3:
        return QStringLiteral("-爆满");
    case 4:
        return QStringLiteral("-维护");
    default:
        return {};
    }
}

// The base class copies its part first. A source that is not a TServerItem, or is this same item,
// stops the copy there. Only port, host, names, key and image index are copied, so Srvid, State
// and IP keep the target's values. Key is written with set() rather than setKey, so the text does
// not go through the code page a second time.
void TServerItem::assign(const Persistent &source)
{
    TuCollectionItem::assign(source);
    const auto *src = dynamic_cast<const TServerItem *>(&source);
    if (!src || src == this)
        return;
    setPort(src->m_port);
    setHost(src->m_host);
    setServerName(src->m_serverName);
    setGroupName(src->m_groupName);
    set(m_key, src->m_key, QStringLiteral("Key")); // already in the form the code page keeps
    setShownName(src->m_displayName);
    setImageIndex(src->m_imageIndex);
}

// ---------------------------------------------------------------- TUpdateItem

const ClassInfo &TUpdateItem::staticClassInfo()
{
    using C = TUpdateItem;
    static const ClassInfo ci = ClassBuilder<C>("TUpdateItem", &TuCollectionItem::staticClassInfo())
                                    .prop("Url", types::String(), &C::url, &C::setUrl)
                                    .prop("Code", types::String(), &C::code, &C::setCode)
                                    .prop("Zip", types::Boolean(), &C::zip, &C::setZip)
                                    .prop("Path", types::String(), &C::path, &C::setPath)
                                    .prop("FileName", types::String(), &C::fileName, &C::setFileName)
                                    .prop("DownKind", listtypes::TupDownKind(), &C::downKind, &C::setDownKind)
                                    .prop("DownType", listtypes::TutDownType(), &C::downType, &C::setDownType)
                                    .add(enableProp())
                                    .build();
    return ci;
}

// A source of another class, or this same item, stops after the base class's copy; otherwise all
// seven update properties go through their setters, each firing its own change.
void TUpdateItem::assign(const Persistent &source)
{
    TuCollectionItem::assign(source);
    const auto *src = dynamic_cast<const TUpdateItem *>(&source);
    if (!src || src == this)
        return;
    setUrl(src->m_url);
    setCode(src->m_code);
    setZip(src->m_zip);
    setPath(src->m_path);
    setFileName(src->m_fileName);
    setDownKind(src->m_downKind);
    setDownType(src->m_downType);
}

// ---------------------------------------------------------------- TSecurityFile

const ClassInfo &TSecurityFile::staticClassInfo()
{
    using C = TSecurityFile;
    static const ClassInfo ci = ClassBuilder<C>("TSecurityFile", &TuCollectionItem::staticClassInfo())
                                    .prop("FileName", types::String(), &C::fileName, &C::setFileName)
                                    .prop("Password", types::String(), &C::password, &C::setPassword)
                                    .build();
    return ci;
}

// Returns early on an equal value, so changed() fires only on a real change. setPassword works the
// same way.
void TSecurityFile::setFileName(const QString &v)
{
    if (v == m_fileName)
        return;
    m_fileName = v;
    changed(QStringLiteral("FileName"));
}

void TSecurityFile::setPassword(const QString &v)
{
    if (v == m_password)
        return;
    m_password = v;
    changed(QStringLiteral("Password"));
}

void TSecurityFile::assign(const Persistent &source)
{
    TuCollectionItem::assign(source);
    const auto *src = dynamic_cast<const TSecurityFile *>(&source);
    if (!src || src == this)
        return;
    // A copy that dropped the file and its password would be a blank entry.
    setFileName(src->m_fileName);
    setPassword(src->m_password);
}

// ---------------------------------------------------------------- collections and placeholders

const ClassInfo &TServerList::staticClassInfo()
{
    // The collection and placeholder classes register no properties of their own, only a class
    // name and a parent class.
    static const ClassInfo ci = ClassBuilder<TServerList>("TServerList", &TuCollection::staticClassInfo()).build();
    return ci;
}

const ClassInfo &TUpdateItems::staticClassInfo()
{
    static const ClassInfo ci = ClassBuilder<TUpdateItems>("TUpdateItems", &TuCollection::staticClassInfo()).build();
    return ci;
}

const ClassInfo &TSecurityFiles::staticClassInfo()
{
    static const ClassInfo ci =
        ClassBuilder<TSecurityFiles>("TSecurityFiles", &TuCollection::staticClassInfo()).build();
    return ci;
}

const ClassInfo &TModinfo::staticClassInfo()
{
    static const ClassInfo ci = ClassBuilder<TModinfo>("TModinfo", &Persistent::staticClassInfo()).build();
    return ci;
}

const ClassInfo &TSrvlist::staticClassInfo()
{
    static const ClassInfo ci = ClassBuilder<TSrvlist>("TSrvlist", &Persistent::staticClassInfo()).build();
    return ci;
}

// ---------------------------------------------------------------- TServerInfo

const ClassInfo &TServerInfo::staticClassInfo()
{
    using C = TServerInfo;
    // These locals are computed on every call, but only the first call uses them, to build the
    // static.
    const TypeInfo *boolean = types::Boolean();
    const TypeInfo *text = types::String();
    // A Value given as the last argument is the property's default; CreateShortCut and the IDShow
    // flags default to true, and the ID...Req flags to false.
    static const ClassInfo ci =
        ClassBuilder<C>("TServerInfo", &Persistent::staticClassInfo())
            .prop("LoginURL", text, &C::loginURL, &C::setLoginURL)
            .prop("PayURL", text, &C::payURL, &C::setPayURL)
            .prop("HomeURL", text, &C::homeURL, &C::setHomeURL)
            .prop("ContactURL", text, &C::contactURL, &C::setContactURL)
            .prop("EnabledMini", boolean, &C::enabledMini, &C::setEnabledMini)
            .prop("MiniURL", text, &C::miniURL, &C::setMiniURL)
            .prop("MiniPwd", text, &C::miniPwd, &C::setMiniPwd)
            .prop("ResFolder", text, &C::resFolder, &C::setResFolder)
            .object("ServerList", types::makeClassType(&TServerList::staticClassInfo()), &C::serverList)
            .object("UpdateItems", types::makeClassType(&TUpdateItems::staticClassInfo()), &C::updateItems)
            .object("SecurityFiles", types::makeClassType(&TSecurityFiles::staticClassInfo()), &C::securityFiles)
            .prop("DisplaySize", listtypes::TDisplaySize(), &C::displaySize, &C::setDisplaySize)
            .prop("Do3D", boolean, &C::do3D, &C::setDo3D)
            .prop("VBlank", boolean, &C::vBlank, &C::setVBlank)
            .prop("CreateShortCut", boolean, &C::createShortCut, &C::setCreateShortCut, Value(true))
            .prop("FullScreen", boolean, &C::fullScreen, &C::setFullScreen)
            .prop("ClassicsUI", boolean, &C::classicsUI, &C::setClassicsUI)
            .prop("LoginVerURL", text, &C::loginVerURL, &C::setLoginVerURL)
            .prop("LoginVerFile", text, &C::loginVerFile, &C::setLoginVerFile)
            .prop("LoginVerMD5", text, &C::loginVerMD5, &C::setLoginVerMD5)
            .prop("LoginVerKind", listtypes::TupDownKind(), &C::loginVerKind, &C::setLoginVerKind)
            .prop("LoginVerZip", boolean, &C::loginVerZip, &C::setLoginVerZip)
            .prop("AutoClientType", boolean, &C::autoClientType, &C::setAutoClientType)
            .prop("ClientType", types::Byte(), &C::clientType, &C::setClientType)
            .prop("MaxClient", types::Byte(), &C::maxClient, &C::setMaxClient)
            .prop("AssistantKind", types::Byte(), &C::assistantKind, &C::setAssistantKind)
            .prop("ClientFileName", text, &C::clientFileName, &C::setClientFileName)
            .prop("IDLetterNum", boolean, &C::idLetterNum, &C::setIDLetterNum, Value(false))
            .prop("IDFirstLetter", boolean, &C::idFirstLetter, &C::setIDFirstLetter, Value(false))
            .prop("IDShowName", boolean, &C::idShowName, &C::setIDShowName, Value(true))
            .prop("IDNameReq", boolean, &C::idNameReq, &C::setIDNameReq, Value(false))
            .prop("IDShowBirth", boolean, &C::idShowBirth, &C::setIDShowBirth, Value(true))
            .prop("IDBirthReq", boolean, &C::idBirthReq, &C::setIDBirthReq, Value(false))
            .prop("IDShowQS", boolean, &C::idShowQS, &C::setIDShowQS, Value(true))
            .prop("IDQSReq", boolean, &C::idQSReq, &C::setIDQSReq, Value(false))
            .prop("IDShowMail", boolean, &C::idShowMail, &C::setIDShowMail, Value(true))
            .prop("IDMailReq", boolean, &C::idMailReq, &C::setIDMailReq, Value(false))
            .prop("IDShowQQ", boolean, &C::idShowQQ, &C::setIDShowQQ, Value(true))
            .prop("IDQQReq", boolean, &C::idQQReq, &C::setIDQQReq, Value(false))
            .prop("IDShowID", boolean, &C::idShowID, &C::setIDShowID, Value(true))
            .prop("IDIDReq", boolean, &C::idIDReq, &C::setIDIDReq, Value(false))
            .prop("IDShowMobile", boolean, &C::idShowMobile, &C::setIDShowMobile, Value(true))
            .prop("IDMobileReq", boolean, &C::idMobileReq, &C::setIDMobileReq, Value(false))
            .prop("SrvListurl", text, &C::srvListurl, &C::setSrvListurl)
            .object("Modinfo", types::makeClassType(&TModinfo::staticClassInfo()), &C::modinfo)
            .object("Srvlist", types::makeClassType(&TSrvlist::staticClassInfo()), &C::srvlist)
            .build();
    return ci;
}

// The three collections are given this object as owner, while Modinfo and Srvlist get none. The
// onChange lambdas capture this; the collections are owned through unique_ptr members and are
// destroyed with this object, so the lambdas never run after it is gone. ClientFileName starts
// with a preset name.
TServerInfo::TServerInfo()
    : m_serverList(std::make_unique<TServerList>(this)), m_updateItems(std::make_unique<TUpdateItems>(this)),
      m_securityFiles(std::make_unique<TSecurityFiles>(this)), m_modinfo(std::make_unique<TModinfo>()),
      m_srvlist(std::make_unique<TSrvlist>())
{
    m_f.clientFileName = QStringLiteral("Torvik合击.exe");
    m_serverList->onChange = [this] { changed(QStringLiteral("ServerList")); };
    m_updateItems->onChange = [this] { changed(QStringLiteral("UpdateItems")); };
    m_securityFiles->onChange = [this] { changed(QStringLiteral("SecurityFiles")); };
}

TServerInfo::~TServerInfo() = default;

// An empty value stores the default folder, so this setter never leaves ResFolder empty; for
// example, setResFolder("") stores "OstraResource\\".
void TServerInfo::setResFolder(const QString &v)
{
    set(m_f.resFolder, v.isEmpty() ? QStringLiteral("OstraResource\\") : v, "ResFolder");
}

// Empties the update and server lists and resets the URLs and display flags. The security files,
// ResFolder, ClientType and the ID... flags keep their values.
void TServerInfo::Clear()
{
    m_updateItems->clear();
    m_serverList->clear();
    setLoginURL(QString());
    setPayURL(QString());
    setHomeURL(QString());
    setContactURL(QString());
    setMiniPwd(QString());
    setMiniURL(QString());
    setClassicsUI(true);
    setFullScreen(false);
    setVBlank(true);
    setDo3D(true);
    setDisplaySize(TDisplaySize::ds1024);
    setEnabledMini(false);
    setAssistantKind(0);
}

namespace {

// Copies items with every published property, not by the items' own copy rules (which keep some
// properties of the target): a copied list must say what the original says.
void copyItems(Collection &target, const Collection &source)
{
    // The target is emptied first, so copying twice does not double the items. The casts expect
    // every item of both collections to be a TuCollectionItem. The qualified Persistent::assign
    // skips the items' own assign overrides, which would leave fields such as Srvid, State and IP
    // unchanged. Enable is then set explicitly from the source item.
    target.clear();
    for (int i = 0; i < source.count(); ++i) {
        const auto *from = static_cast<const TuCollectionItem *>(source.item(i));
        auto *to = static_cast<TuCollectionItem *>(target.add());
        to->Persistent::assign(*from);
        to->setEnable(from->enable());
    }
}

} // namespace

// A source of another class goes to the generic Persistent::assign, and copying from itself does
// nothing. The field block is copied whole, then the three lists; Modinfo and Srvlist are not
// copied. A single change with an empty property name follows, rather than one per field.
void TServerInfo::assign(const Persistent &source)
{
    const auto *src = dynamic_cast<const TServerInfo *>(&source);
    if (!src) {
        Persistent::assign(source);
        return;
    }
    if (src == this)
        return;
    m_f = src->m_f;
    copyItems(*m_serverList, *src->m_serverList);
    copyItems(*m_updateItems, *src->m_updateItems);
    copyItems(*m_securityFiles, *src->m_securityFiles);
    changed(QString());
}

// Swaps rather than copies, so other ends up with this object's former fields and items. Only this
// object calls changed(); other is not notified here.
void TServerInfo::takeContent(TServerInfo &other)
{
    if (&other == this)
        return;
    std::swap(m_f, other.m_f);
    m_serverList->swapItems(*other.m_serverList);
    m_updateItems->swapItems(*other.m_updateItems);
    m_securityFiles->swapItems(*other.m_securityFiles);
    changed(QString());
}

} // namespace vorn
