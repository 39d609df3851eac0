/*
 * Compares two launcher lists. Each list is loaded through the list model, written back as XML by
 * the model's writer, and flattened into named settings and per-collection items. readList does
 * the flattening, keyed gives every item a unique key, and compare and compareItems match settings
 * by name and items by key. They fill both the text lines and the JSON object of one DiffOutput.
 * runListDiff gives runFileDiff a function that reads the first list, then the second, and
 * compares them.
 */
#include "cli/list_diff_command.h"

#include "cli/cliargs.h"
#include "cli/diffoutput.h"
#include "framework/error.h"
#include "framework/xmlstorage.h"
#include "launcherlist/serverlistfile.h"

#include <QHash>
#include <QXmlStreamReader>

#include <vector>

namespace vorn::cli {

namespace {

const char kUsage[] =
    "usage: vorn list diff A B [--json]\n"
    "\n"
    "Compares two launcher lists: settings by name, and servers, update items and data-file passwords\n"
    "added, removed or changed, each item by its name. Exit code 0: equal, 1: different, 2: trouble.\n"
    "  --json  prints the changes as a JSON object for scripts\n";

using Fields = std::vector<std::pair<QString, QString>>;

// One entry of a collection: the key it is matched by, and its fields in the order they were
// written.
struct Item {
    QString key;
    Fields fields;
};

struct ListText {
    Fields settings;                                                // top-level values, object fields as "Object.Field"
    std::vector<std::pair<QString, std::vector<Item>>> collections; // by element name, in list order
};

// A value in the text lines: quoted, so that an empty one shows.
QString quoted(const QString &v)
{
    return u'\'' + v + u'\'';
}

// Returns the first field called `name`, searching in order. An absent field gives an empty text,
// so absent and empty compare as equal.
QString value(const Fields &fields, const QString &name)
{
    for (const auto &[n, v] : fields)
        if (n == name)
            return v;
    return QString();
}

// The name an item is known by: a server by its group and name, other items by their name or file.
QString itemKey(const Fields &fields)
{
    const QString server = value(fields, QStringLiteral("ServerName"));
    if (!server.isEmpty()) {
        const QString group = value(fields, QStringLiteral("GroupName"));
        // Example: GroupName "East" and ServerName "S1" give "East/S1"; with no group the key is
        // just "S1".
        return group.isEmpty() ? server : group + u'/' + server;
    }
    // Without a server name, the key is the first non-empty one of Name, FileName and DisplayName.
    // If all are empty the key is empty, and keyed numbers the item.
    for (const char *name : {"Name", "FileName", "DisplayName"})
        if (const QString v = value(fields, QLatin1String(name)); !v.isEmpty())
            return v;
    return QString();
}

// The list as the model holds it, written by the model's own XML writer and read back into name/value
// pairs: what one list leaves out has the value of a new list on both sides.
ListText readList(const QString &path)
{
    TServerInfo info;
    if (!loadListFile(path, info))
        throw Error(QStringLiteral("%1 holds no launcher list").arg(path));
    QXmlStreamReader xml(writeObjectXml(info, "\n"));
    ListText list;
    // Depth 1 is the root, 2 a setting, an object or a collection, 3 an object's field or a collection's
    // item (an element with elements of its own), 4 an item's field.
    std::vector<QString> names;
    // One flag per open element, set once a child element starts, so an element's end can tell a
    // container from a leaf.
    std::vector<bool> hasChildren;
    QString text;
    Fields itemFields;
    while (!xml.atEnd()) {
        const auto token = xml.readNext();
        if (token == QXmlStreamReader::StartElement) {
            // Marks the enclosing element as a container before this element is pushed.
            if (!hasChildren.empty())
                hasChildren.back() = true;
            names.push_back(xml.name().toString());
            hasChildren.push_back(false);
            text.clear();
        } else if (token == QXmlStreamReader::Characters) {
            text += xml.text();
        } else if (token == QXmlStreamReader::EndElement) {
            const size_t depth = names.size();
            const QString &name = names.back();
            // A depth-2 element is taken as a container, not a setting, when it had children or
            // when its whole text is wrapped in parentheses.
            const bool container = hasChildren.back() || (text.startsWith(u'(') && text.endsWith(u')'));
            if (depth == 2 && !container) {
                list.settings.emplace_back(name, text);
            } else if (depth == 3 && !hasChildren.back()) {
                // A leaf under an object becomes a setting named after both: a field Port under
                // Login gives "Login.Port".
                list.settings.emplace_back(names[1] + u'.' + name, text);
            } else if (depth == 3) {
                // Consecutive items under the same depth-2 element share one collection entry; a
                // different name starts a new entry.
                if (list.collections.empty() || list.collections.back().first != names[1])
                    list.collections.emplace_back(names[1], std::vector<Item>());
                // The item's fields were gathered at depth 4; they are cleared here for the next
                // item.
                list.collections.back().second.push_back(Item{itemKey(itemFields), itemFields});
                itemFields.clear();
            } else if (depth == 4) {
                itemFields.emplace_back(name, text);
            }
            names.pop_back();
            hasChildren.pop_back();
            text.clear();
        }
    }
    // Malformed XML ends the loop and throws with the reader's message.
    if (xml.hasError())
        throw Error(QStringLiteral("%1: %2").arg(path, xml.errorString()));
    return list;
}

// The word the text lines use for one item of a known collection; any other collection uses
// "item".
const char *itemWord(const QString &collection)
{
    if (collection == QLatin1String("ServerList"))
        return "server";
    if (collection == QLatin1String("UpdateItems"))
        return "update item";
    if (collection == QLatin1String("SecurityFiles"))
        return "security file";
    return "item";
}

// Items of a collection keyed by name; unnamed ones and repeated names by their place among them.
std::vector<Item> keyed(std::vector<Item> items)
{
    // Counts each key as it is settled, and the second and later holders of a key get " (n)".
    // Example: keys "", "A", "A" become "#1", "A", "A (2)".
    QHash<QString, int> seen;
    for (size_t i = 0; i < items.size(); ++i) {
        QString &key = items[i].key;
        if (key.isEmpty())
            key = QStringLiteral("#%1").arg(i + 1);
        if (const int n = ++seen[key]; n > 1)
            key += QStringLiteral(" (%1)").arg(n);
    }
    return items;
}

void compareItems(const QString &collection, const std::vector<Item> &a, const std::vector<Item> &b, DiffOutput &d,
                  QJsonObject &json)
{
    const char *word = itemWord(collection);
    // Finds an item by key, searching in order; keys are unique once keyed has run.
    const auto find = [](const std::vector<Item> &items, const QString &key) -> const Item * {
        for (const Item &i : items)
            if (i.key == key)
                return &i;
        return nullptr;
    };
    const auto fieldsJson = [](const Item &i) {
        QJsonObject o;
        for (const auto &[n, v] : i.fields)
            o.insert(n, v);
        return o;
    };
    QJsonArray added, removed, changed;
    // Items found only in the first list are reported as removed, with all their fields.
    for (const Item &i : a)
        if (!find(b, i.key)) {
            d.lines << QStringLiteral("- %1 %2").arg(QLatin1String(word), i.key);
            removed.append(QJsonObject{{QStringLiteral("name"), i.key}, {QStringLiteral("fields"), fieldsJson(i)}});
        }
    for (const Item &i : b) {
        const Item *old = find(a, i.key);
        if (!old) {
            d.lines << QStringLiteral("+ %1 %2").arg(QLatin1String(word), i.key);
            added.append(QJsonObject{{QStringLiteral("name"), i.key}, {QStringLiteral("fields"), fieldsJson(i)}});
            continue;
        }
        // Only the new item's fields are walked. Each field whose text differs from the old item's
        // (an absent field counts as empty) gives one line and one JSON entry.
        for (const auto &[n, v] : i.fields) {
            const QString ov = value(old->fields, n);
            if (ov == v)
                continue;
            d.lines << QStringLiteral("~ %1 %2: %3: %4")
                           .arg(QLatin1String(word), i.key, n, changeText(quoted(ov), quoted(v)));
            changed.append(QJsonObject{{QStringLiteral("name"), i.key},
                                       {QStringLiteral("field"), n},
                                       {QStringLiteral("old"), ov},
                                       {QStringLiteral("new"), v}});
        }
    }
    // The collection's result goes into the shared object under its element name, even when all
    // three arrays are empty.
    json.insert(collection, QJsonObject{{QStringLiteral("added"), added},
                                        {QStringLiteral("removed"), removed},
                                        {QStringLiteral("changed"), changed}});
}

DiffOutput compare(const ListText &a, const ListText &b)
{
    DiffOutput d;
    QJsonArray settings;
    // Settings are walked in the second list's order and looked up by name in the first list.
    for (const auto &[n, v] : b.settings) {
        const QString ov = value(a.settings, n);
        if (ov == v)
            continue;
        d.lines << QStringLiteral("~ setting %1: %2").arg(n, changeText(quoted(ov), quoted(v)));
        settings.append(
            QJsonObject{{QStringLiteral("name"), n}, {QStringLiteral("old"), ov}, {QStringLiteral("new"), v}});
    }
    QJsonObject collections;
    // Only these three collections are compared. Each side is keyed first, and a side without the
    // collection counts as empty.
    for (const QString &name :
         {QStringLiteral("ServerList"), QStringLiteral("UpdateItems"), QStringLiteral("SecurityFiles")}) {
        const auto items = [&](const ListText &l) {
            for (const auto &[n, list] : l.collections)
                if (n == name)
                    return keyed(list);
            return std::vector<Item>();
        };
        compareItems(name, items(a), items(b), d, collections);
    }
    d.json = QJsonObject{{QStringLiteral("settings"), settings}, {QStringLiteral("collections"), collections}};
    return d;
}

} // namespace

int runListDiff(const QStringList &args)
{
    return runFileDiff("list", args, kUsage, "list", [](const QString &before, const QString &after) {
        // The first file is read completely before the second one.
        const ListText old = readNamed(before, readList);
        return compare(old, readNamed(after, readList));
    });
}

} // namespace vorn::cli
