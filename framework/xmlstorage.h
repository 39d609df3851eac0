#pragma once
// Published properties as XML elements: the object storage of the launcher list (and of any settings file
// kept the same way). Like the component stream, the writer and the reader know nothing about the classes
// they handle; they walk the reflection layer.
//
// An object is an element named after its class. Each published property that can be read and written,
// and whose stored predicate holds, becomes a child element named exactly like the property:
//   text                always written; the text itself (an empty text gives <Name/>)
//   ordinal, float      written unless the value equals the declared default; decimal numbers, enumeration
//                       names ("True", "ds1024"), sets as "[a,b]", characters as themselves
//   owned object        "(" + class name + ")", then the object's properties as child elements
//   collection          "(" + class name + ")", then one child element per item, named after the item's class
// Events and component references are not stored.
#include "framework/persistent.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QStringList>

namespace vorn {

// What a document may make the reader do (see docs/launcher-list.md for the values a launcher list uses).
struct XmlLimits {
    int maxDepth = 32;                            // element nesting; the root element is level 1
    qsizetype maxTextLength = qsizetype(1) << 20; // characters of one element's text
    int maxCollectionItems = 100000;              // items read into one collection
};

// What the reader ignored or took differently from the document, one line each ("ServerList[2].Port: ...").
// Reading goes on after each; the list keeps the first 1000.
struct XmlReadReport {
    QStringList notes;
};

// Writes `root` as UTF-8 without declaration: one element per line, each nesting level indented by one tab,
// lines ending in CR LF, elements without content in their short form. A CR inside a text is written as a
// character reference so that it survives the line-end normalisation of XML readers. Throws Error when a
// text holds a character that XML cannot carry (control characters other than tab, CR and LF, unpaired
// surrogates, U+FFFE, U+FFFF), naming the property.
// `lineEnd` replaces CR LF for output meant for a terminal. `storage`, when given, is a buffer whose memory
// the output may take over (its bytes do not matter), so that a caller done with a large buffer saves
// the cost of fresh memory.
QByteArray writeObjectXml(const Persistent &root, QByteArrayView lineEnd = "\r\n", QByteArray storage = {});

// Reads the root element, whatever its name, into `root`:
// - each property takes the first child element whose name equals its own without regard to case; a
//   property without one keeps its value; other child elements are ignored;
// - texts are taken exactly as they stand (layout whitespace between elements carries no meaning);
// - integers and floats: a text that is not a number of the property's range gives 0;
// - enumerations, sets and characters: a text that names no value leaves the property unchanged;
// - objects and collections: the text before the first child element, without surrounding whitespace,
//   must begin with "(" and hold the class name of the object the property holds up to its last
//   character, else the element is skipped. A collection is emptied, then each child element becomes an
//   item (its name is not checked).
// Throws Error when the XML is not well formed, carries a document type declaration (DTDs and entity
// declarations are refused) or passes a limit; `root` may then be partly filled, so callers that must not
// show half a document read into a fresh object and take it over on success.
void readObjectXml(QByteArrayView xml, Persistent &root, XmlReadReport *report = nullptr, const XmlLimits &limits = {});

} // namespace vorn
