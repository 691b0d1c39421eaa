/*
 * Copies a costume's pictures onto their renderers, each checked separately, so one unset renderer
 * leaves the others dressed.
 */
#include "stage/set_renderers.h"

#include "platform/ui/sprite_renderer.h"

namespace sb {

void SetRenderers::SetNewClothes(const SetSprites& clothes) const {
    if (bodyRend) bodyRend->sprite = clothes.bodySprite;
    if (armRRend) armRRend->sprite = clothes.armRSprite;
    if (armLRend) armLRend->sprite = clothes.armLSprite;
}

}  // namespace sb
