/*
 * Reads the client from the world's systems on each call.
 */
#include "platform/ads/ad_network_client.h"

#include "platform/core/world.h"

namespace zo {

AdNetworkClient* AdNetworkClient::Of(World& world) { return world.systems().ads; }

}  // namespace zo
