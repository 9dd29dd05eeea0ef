// Items shared by the HART common tables, and the model codes of one manufacturer. The unit
// and material tables are in code_tables_units.h and code_tables_materials.h.
#pragma once

#include "variables/variable_row.h"

namespace ktr::vars {

// Items 250 to 253, the same in every table that has them.
inline constexpr std::string_view kNotUsed =
    "Not used|fr|Non utilisé|de|Nicht verwendet|kt|siyousinai";
inline constexpr std::string_view kNone = "None|fr|Néant|de|Kein|kt|nasi";
inline constexpr std::string_view kUnknown = "Unknown|fr|Inconnu|de|Unbekannt|kt|mikakuninn";
inline constexpr std::string_view kSpecial = "Spcl|fr|Spécial|de|Sonder|kt|supesyaru";

// Their full names, as help texts of the tables that give one.
inline constexpr std::string_view kNotUsedName =
    "Not Used|fr|Non utilisé|de|Nicht verwendet|kt|siyousinai";
inline constexpr std::string_view kNoneName = "None|fr|Néant|de|Kein|kt|nasi";
inline constexpr std::string_view kUnknownName = "Unknown|fr|Inconnu|de|Unbekannt|kt|mikakuninn";
inline constexpr std::string_view kSpecialName = "Special|fr|Spécial|de|Speziell|kt|supesyaru";

// Model codes 1 to 6, 11 to 42 and 45, ascending. No public source gives their model texts,
// so each is described by its code in decimal, which reads the same in every language.
inline constexpr EnumRow kModelItems[] = {
    {.value = 1, .description = "1"},   {.value = 2, .description = "2"},
    {.value = 3, .description = "3"},   {.value = 4, .description = "4"},
    {.value = 5, .description = "5"},   {.value = 6, .description = "6"},
    {.value = 11, .description = "11"}, {.value = 12, .description = "12"},
    {.value = 13, .description = "13"}, {.value = 14, .description = "14"},
    {.value = 15, .description = "15"}, {.value = 16, .description = "16"},
    {.value = 17, .description = "17"}, {.value = 18, .description = "18"},
    {.value = 19, .description = "19"}, {.value = 20, .description = "20"},
    {.value = 21, .description = "21"}, {.value = 22, .description = "22"},
    {.value = 23, .description = "23"}, {.value = 24, .description = "24"},
    {.value = 25, .description = "25"}, {.value = 26, .description = "26"},
    {.value = 27, .description = "27"}, {.value = 28, .description = "28"},
    {.value = 29, .description = "29"}, {.value = 30, .description = "30"},
    {.value = 31, .description = "31"}, {.value = 32, .description = "32"},
    {.value = 33, .description = "33"}, {.value = 34, .description = "34"},
    {.value = 35, .description = "35"}, {.value = 36, .description = "36"},
    {.value = 37, .description = "37"}, {.value = 38, .description = "38"},
    {.value = 39, .description = "39"}, {.value = 40, .description = "40"},
    {.value = 41, .description = "41"}, {.value = 42, .description = "42"},
    {.value = 45, .description = "45"},
};

}  // namespace ktr::vars
