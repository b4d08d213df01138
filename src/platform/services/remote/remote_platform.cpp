/*
 * Puts the online services client together from the settings: the catalogue is loaded first, then
 * the optional on-screen presenter, then the options and the HTTP transport, and the client takes
 * ownership of the last three along with the catalogue. A catalogue or presenter that cannot be
 * opened ends the work with a null result.
 */
#include "platform/services/remote/remote_platform.h"

#include "platform/services/local/local_platform.h"
#ifdef __EMSCRIPTEN__
#include "platform/services/remote/fetch_services_transport.h"
#endif

namespace zo {

std::unique_ptr<RemoteGameServicesClient> OpenRemoteGameServices(PlatformQueue& queue, PlatformLayer* layer,
                                                                 const RemotePlatformSettings& settings,
                                                                 std::string* error) {
    auto catalogue = ServicesCatalogue::Load(settings.assetsDir / kServicesCatalogueFile, settings.idsByKey, error);
    if (!catalogue) return nullptr;
    std::unique_ptr<LocalServicesPresenter> ui;
    if (layer) {
        ui = OpenServicesUi(*layer, *catalogue, settings.assetsDir, error);
        if (!ui) return nullptr;
    }
    RemoteServicesOptions options;
    options.defaultDisplayName = SystemUserName();
    options.sessionFile = settings.dataDir / SessionTokenFile::kFileName;
#ifdef __EMSCRIPTEN__
    // The browser's own HTTP: the page's origin reaches the server through its CORS answers.
    auto transport = std::make_unique<FetchServicesTransport>(settings.http.url, settings.http.requestTimeout);
#else
    auto transport = std::make_unique<HttpServicesTransport>(settings.http);
#endif
    // The catalogue is moved only in this last step, because OpenServicesUi above is handed the
    // same object and needs it intact.
    return std::make_unique<RemoteGameServicesClient>(queue, std::move(transport), std::move(*catalogue), std::move(ui),
                                                      std::move(options));
}

}  // namespace zo
