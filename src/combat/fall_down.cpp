/*
 * Lowers world y by Speed times frame time: at Speed 3, a 0.02 second frame moves it 0.06 units.
 */
#include "combat/fall_down.h"

#include "platform/core/world.h"

namespace zo {

void FallDown::Reflect(FieldVisitor& v) { v.Field("Speed", Speed); }

void FallDown::Update() {
    GameObject& self = gameObject();
    const Vec3 p = self.position();
    self.SetPosition({p.x, p.y - Speed * world().time().deltaTime, p.z});
}

}  // namespace zo
