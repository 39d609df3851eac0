#pragma once
// The launcher host: the game-client side that a generated launcher plugs into its components. The
// builder never sets one, so every operation is skipped here.
#include <QString>
#include <memory>

namespace vorn {

class IuClientHost {
public:
    virtual ~IuClientHost() = default;
    virtual void StartGame() = 0;
    virtual void CloseLauncher() = 0;
    virtual void RegisterAccount() = 0;
    virtual void ChangePassword() = 0;
    virtual void GetBackPassword() = 0;
    virtual void OpenUrl(const QString &url) = 0;
    virtual void GameSettings() = 0;
    virtual void RepairGame() = 0;
    virtual void SelectResolution() = 0;
};

// The one global host reference; empty in the builder.
IuClientHost *clientHost();
void setClientHost(std::shared_ptr<IuClientHost> host);

} // namespace vorn
