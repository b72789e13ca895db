#pragma once

// The maps write their place names in the interface language: Chinese
// names in the Chinese interfaces, English ones in every other. The map
// screens call this as they make their map view. Main thread only.
void ZPMapFollowInterfaceLanguage();
