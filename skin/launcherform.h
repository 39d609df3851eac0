#pragma once
// The launcher form and the list of files a generated launcher carries with it.
#include "framework/collection.h"
#include "framework/form.h"

#include <memory>

namespace vorn {

class TEmbeddedFileItem : public CollectionItem {
    VORN_CLASS
public:
    TEmbeddedFileItem() = default;
    QString path() const { return m_path; }         // where the launcher writes the file
    QString fileName() const { return m_fileName; } // the source file on the builder's machine
    bool zlib() const { return m_zlib; }
    bool replace() const { return m_replace; }
    void setPath(const QString &v);
    void setFileName(const QString &v);
    void setZLib(bool v);
    void setReplace(bool v);
    QString displayName() const override;

private:
    QString m_path, m_fileName;
    bool m_zlib = false, m_replace = false;
};

class TEmbeddedFiles : public Collection {
    VORN_CLASS
public:
    explicit TEmbeddedFiles(Persistent *owner = nullptr);
    TEmbeddedFileItem *add() { return static_cast<TEmbeddedFileItem *>(Collection::add()); }
    TEmbeddedFileItem *item(int i) const { return static_cast<TEmbeddedFileItem *>(Collection::item(i)); }
};

class TuCustomForm : public CustomForm {
    VORN_CLASS
public:
    explicit TuCustomForm(Component *owner = nullptr);
    ~TuCustomForm() override;
    TEmbeddedFiles *embeddedFiles() const { return m_embeddedFiles.get(); }

    // Closing and minimising are window matters; the widget library attaches them, headless use has none.
    std::function<void()> onCloseRequest;
    void close();

private:
    std::unique_ptr<TEmbeddedFiles> m_embeddedFiles;
};

class TuForm : public TuCustomForm {
    VORN_CLASS
public:
    using TuCustomForm::TuCustomForm;
};

// A fresh launcher form: named "LoginForm", without border. The skin editor, the preview and the skin
// reader all start from one.
std::unique_ptr<TuForm> newLauncherForm(Component *owner = nullptr);

// Minimises the whole program; installed by the desktop program.
void minimizeApplication();
void setMinimizeApplicationHandler(std::function<void()> handler);

} // namespace vorn
