/*
 * Declares the launcher form's published classes and their setters, builds fresh launcher forms
 * and holds the program-wide minimise hook. An embedded file item reports a change only when a
 * setter really alters a field, and its collection forwards such changes to the owning form as a
 * change of the EmbeddedFiles property. Closing goes through a callback on the form, and
 * minimising through a function-wide handler. Both do nothing while no handler is installed.
 */
#include "skin/launcherform.h"

#include "framework/classbuilder.h"
#include "skin/launcherclasses.h"

namespace vorn {

const ClassInfo &TEmbeddedFileItem::staticClassInfo()
{
    using C = TEmbeddedFileItem;
    static const ClassInfo ci = ClassBuilder<C>("TEmbeddedFileItem", &CollectionItem::staticClassInfo())
                                    .prop("Path", types::String(), &C::path, &C::setPath)
                                    .prop("FileName", types::TFileName(), &C::fileName, &C::setFileName)
                                    .prop("ZLib", types::Boolean(), &C::zlib, &C::setZLib)
                                    .prop("Replace", types::Boolean(), &C::replace, &C::setReplace)
                                    .build();
    return ci;
}

// Stores v and reports the change under the given property name only when it differs, so setting a
// field to the value it already holds signals nothing.
template <class T> static void assignField(TEmbeddedFileItem &item, T &field, const T &v, const char *name)
{
    if (field == v)
        return;
    field = v;
    item.changed(QString::fromLatin1(name));
}

void TEmbeddedFileItem::setPath(const QString &v)
{
    assignField(*this, m_path, v, "Path");
}
void TEmbeddedFileItem::setFileName(const QString &v)
{
    assignField(*this, m_fileName, v, "FileName");
}
void TEmbeddedFileItem::setZLib(bool v)
{
    assignField(*this, m_zlib, v, "ZLib");
}
void TEmbeddedFileItem::setReplace(bool v)
{
    assignField(*this, m_replace, v, "Replace");
}

QString TEmbeddedFileItem::displayName() const
{
    // An item with no target path is shown by its source file name.
    return m_path.isEmpty() ? m_fileName : m_path;
}

const ClassInfo &TEmbeddedFiles::staticClassInfo()
{
    static const ClassInfo ci = ClassBuilder<TEmbeddedFiles>("TEmbeddedFiles", &Collection::staticClassInfo()).build();
    return ci;
}

// The factory makes every item a TEmbeddedFileItem, which the static casts in add() and item()
// depend on.
TEmbeddedFiles::TEmbeddedFiles(Persistent *owner)
    : Collection(
          TEmbeddedFileItem::staticClassInfo(), [] { return std::make_unique<TEmbeddedFileItem>(); }, owner)
{
}

const ClassInfo &TuCustomForm::staticClassInfo()
{
    static const ClassInfo ci = ClassBuilder<TuCustomForm>("TuCustomForm", &CustomForm::staticClassInfo()).build();
    return ci;
}

TuCustomForm::TuCustomForm(Component *owner)
    : CustomForm(owner), m_embeddedFiles(std::make_unique<TEmbeddedFiles>(this))
{
    // Any change in the list marks the form itself as changed, under the name of its published
    // property.
    m_embeddedFiles->onChange = [this] { changed(QStringLiteral("EmbeddedFiles")); };
}

TuCustomForm::~TuCustomForm() = default;

void TuCustomForm::close()
{
    if (onCloseRequest)
        onCloseRequest();
}

const ClassInfo &TuForm::staticClassInfo()
{
    // Only TuForm is marked creatable, and EmbeddedFiles is published with a getter and no setter:
    // the collection the form owns.
    static const ClassInfo ci =
        ClassBuilder<TuForm>("TuForm", &TuCustomForm::staticClassInfo())
            .creatable()
            .object("EmbeddedFiles", types::makeClassType(&TEmbeddedFiles::staticClassInfo()), &TuForm::embeddedFiles)
            .build();
    return ci;
}

std::unique_ptr<TuForm> newLauncherForm(Component *owner)
{
    // Registers the launcher classes before a form is made from them.
    registerLauncherClasses();
    auto form = std::make_unique<TuForm>(owner);
    form->setName(QStringLiteral("LoginForm"));
    form->setBorderStyle(CustomForm::bsNone);
    return form;
}

namespace {
std::function<void()> &minimizeHandler()
{
    // A function-local static is built on its first use, so the handler exists whenever
    // minimizeApplication or the setter first runs.
    static std::function<void()> h;
    return h;
}
} // namespace

void minimizeApplication()
{
    if (minimizeHandler())
        minimizeHandler()();
}

void setMinimizeApplicationHandler(std::function<void()> handler)
{
    minimizeHandler() = std::move(handler);
}

} // namespace vorn
