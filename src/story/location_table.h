// The fixed table of location keywords: each selects the background picture "BGS/" +
// keyword and one piece of music, named by the audio manager's operation that plays it.
// The story names these in its scene changes, and the stage shows them.
#pragma once

#include <array>
#include <string_view>

namespace sb {

struct LocationRow {
    std::string_view keyword;
    std::string_view musicOperation;
};

inline constexpr std::array<LocationRow, 20> kLocationTable{{
    {"BOSTON", "PlayBostonMusic"},
    {"BOSTONNIGHT", "PlayBostonNightMusic"},
    {"COFFEEPLACE", "PlayCoffeePlaceMusic"},
    {"FOODFEST", "PlayFoodFestNMusic"},
    {"LIBRARY", "PlayLibraryMusic"},
    {"RESTAURANT", "PlayCoffeePlaceMusic"},
    {"RIVER", "PlayBostonNightMusic"},
    {"ROOMD", "PlayRoomDMusic"},
    {"ROOMN", "PlayRoomN2Music"},
    {"STREETDAY", "PlayBostonMusic"},
    {"STREETNIGHT", "PlayStreetNightMusic"},
    {"UNIVERSITY", "PlayRoomDMusic"},
    {"NYSTREET", "PlayBostonNightMusic"},
    {"HROOM", "PlayRoomDMusic"},
    {"CAFEB", "PlayCafeBMusic"},
    {"FSTORE", "PlayCafeBMusic"},
    {"HOSPITAL", "PlayRoomDMusic"},
    {"BANK", "PlayBANKMusic"},
    {"SHOME", "PlaySHomeMusic"},
    {"PLANE", "PlayBostonMusic"},
}};

// The row of a keyword (exact, upper case), or null.
inline const LocationRow* FindLocation(std::string_view keyword) {
    for (const LocationRow& r : kLocationTable)
        if (r.keyword == keyword) return &r;
    return nullptr;
}

}  // namespace sb
