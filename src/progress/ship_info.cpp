#include "progress/ship_info.h"

#include "platform/core/log.h"

namespace zo {

std::string ShipInfo::ToString() const {
    return log_detail::Format("ShipInfo: Id = {0}, Name = {1}, Value = {2}", {Id, Name, std::to_string(Value)});
}

}  // namespace zo
