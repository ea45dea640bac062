/*
 * Takes a light's direction from its object's forward axis.
 */
#include "engine/visual/light.h"

#include "engine/core/transform.h"

namespace engine {

Vec3 Light::direction() const { return SafeNormalize(transform().forward()); }

}  // namespace engine
