#pragma once
/// The HTTP front of the services: cpp-httplib serving the API's routes on a bounded pool of
/// worker threads, with keep-alive, CORS for the listed origins, per-address rate limits, a JSON
/// access log, /healthz and /metrics. Stop() lets the requests under way finish.
#include <httplib.h>

#include <memory>

#include "server/api_common.h"
#include "server/db.h"
#include "server/metrics.h"
#include "server/rank_index.h"
#include "server/rank_index_keeper.h"
#include "server/server_settings.h"

namespace zo::server {

class ServicesServer {
public:
    explicit ServicesServer(ServerSettings settings);
    ~ServicesServer();
    ServicesServer(const ServicesServer&) = delete;
    ServicesServer& operator=(const ServicesServer&) = delete;

    /// Binds the listening socket; the port (the one chosen when the settings say 0), or -1.
    int Bind();
    /// Serves until Stop(); false when it could not serve at all.
    bool Serve();
    /// Stops accepting; Serve() returns once the requests under way are answered.
    void Stop();

private:
    void Install_();
    httplib::Server::HandlerResponse PreRoute_(const httplib::Request& req, httplib::Response& res);
    bool AllowedOrigin_(const std::string& origin) const;

    ServerSettings _settings;
    Metrics _metrics;
    DbPool _pool;
    std::unique_ptr<RankIndex> _rankIndex;
    std::unique_ptr<RankIndexKeeper> _keeper;
    Api _api;
    httplib::Server _http;
};

}  // namespace zo::server
