/*
 * Ties a ship entry's fields to their authored names and builds its log text.
 */
#include "progress/ship_info.h"

#include "platform/core/log.h"

namespace zo {

// The names must match the keys in the ship JSON files.
void ShipInfo::Reflect(FieldVisitor& v) {
    v.Field("Id", Id);
    v.Field("Name", Name);
    v.Field("Value", Value);
    v.Field("Template", Template);
    v.Field("Damage", Damage);
    v.Field("Health", Health);
    v.Field("Shield", Shield);
}

std::string ShipInfo::ToString() const {
    return log_detail::Format("ShipInfo: Id = {0}, Name = {1}, Value = {2}", {Id, Name, std::to_string(Value)});
}

}  // namespace zo
