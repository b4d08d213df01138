// The table of store cases (tests/support/services_store_cases.h) through the game's HTTP client
// against a live server: each player is a device with its own session.
#include <map>

#include "live_fixture.h"
#include "support/services_store_cases.h"

namespace zo::test {

ServerProcess& SharedServer() {
    static ServerProcess server(GenerousLimits());
    return server;
}

namespace {

class RemoteBackend final : public ServicesStoreBackend {
public:
    ServicesStore& Player(int index) override {
        auto& store = _players[index];
        if (!store) store = NewDevice();
        return *store;
    }
    bool KeepsGivenTimes() const override { return false; }
    bool VerifiesRuns() const override { return true; }
    std::vector<std::uint8_t> RunOf(int index, std::int64_t score) override {
        RemoteServicesStore& store = static_cast<RemoteServicesStore&>(Player(index));
        const std::optional<PlayerProfile> me = store.ExistingProfile();
        return CaseRunBytes(me ? me->PlayerId : "-", store.SessionId(""), score);
    }
    void AcceptRuns() override { AcceptPendingRuns(); }

private:
    std::map<int, std::unique_ptr<RemoteServicesStore>> _players;
};

const bool kRegistered = RegisterServicesStoreCases("RemoteServicesStoreCases", [] {
    return SharedServer().Listening() ? std::make_unique<RemoteBackend>() : nullptr;
});

}  // namespace
}  // namespace zo::test
