// Enumerations and texts that more than one variable shows, written once.
#pragma once

#include <string_view>

#include "variables/variable_row.h"

namespace ktr::vars {

// The six sensor and PV units; descriptions copied from units_code at every call.
inline constexpr EnumRow kPvUnitItems[] = {Copied(32, "units_code"), Copied(33, "units_code"),
                                           Copied(34, "units_code"), Copied(35, "units_code"),
                                           Copied(36, "units_code"), Copied(37, "units_code")};

// Write protection items; descriptions copied from write_protect_code at every call.
inline constexpr EnumRow kWriteProtectItems[] = {Copied(0, "write_protect_code"),
                                                 Copied(1, "write_protect_code")};

// FunctionModeWritable compares Channels with 0, so value 0 must remain the one-channel item.
inline constexpr EnumRow kChannelItems[] = {
    {.value = 0, .description = "1- channel device|de|1- Kanal Gerät"},
    {.value = 1, .description = "2- channel device|de|2- Kanal Gerät"},
};

// SensorConnection0Items withholds 4-wire only when Function_Mode is 1, the dual-input item.
inline constexpr EnumRow kFunctionModeItems[] = {
    {.value = 0, .description = "Single sens input|de|Ein Sensoreingang"},
    {.value = 1, .description = "Dual sens input|de|Zwei Sensoreingänge"},
};

// Apart from 0, each value is a distinct power of two. kPvModeSensor1 and kPvModeSensor2 name two
// of them, and the sensor type and unit rules in sensor_channels.cpp branch on exactly those.
inline constexpr EnumRow kPvModeItems[] = {
    {.value = 0, .description = "PV = SV1|de|PV = SV1"},
    {.value = 2, .description = "PV = SV1 - SV2|de|PV = SV1 - SV2"},
    {.value = 4, .description = "PV = (SV1 + SV2)/2|de|PV = (SV1 + SV2)/2"},
    {.value = 8, .description = "PV = SV1 (OR SV2)|de|PV = SV1 (oder SV2)"},
    {.value = 16, .description = "PV=SV1(SV2 if SV1>T)|de|PV=SV1(SV2 bei SV1>T)"},
    {.value = 32, .description = "PV = SV2|de|PV = SV2"},
    {.value = 64, .description = "PV = SV2 (OR SV1)|de|PV = SV2 (oder SV1)"},
};

// A generic two-value enumeration, with 0 for off and 1 for on, and a German text for each.
inline constexpr EnumRow kOffOnItems[] = {
    {.value = 0, .description = "Off|de|Aus"},
    {.value = 1, .description = "On|de|Ein"},
};

// The segments after |fr|, |de| and |kt| give the same label in the other languages, in the same
// single-string form that the item descriptions use.
inline constexpr std::string_view kWriteProtectLabel =
    "Write protect|fr|Protect en écrit|de|Schreibgeschützt|kt|kakikomikinnsi";

// One long string with a segment for each language. A wording change has to be made in every
// segment, or the languages will drift apart.
inline constexpr std::string_view kWriteProtectHelp =
    "Write Protect Mode- Indicates whether variables can be written to the Field Device, or "
    "whether commands that cause actions, to be performed in the Field Device, can or cannot "
    "occur. Depending on the Field Device, this is a mode that is controllable by the user, "
    "either via the Field Device hardware or the HART Protocol."
    "|fr|Mode de protection en écriture- Indique si des variables peuvent être écrites dans "
    "l'appareil de terrain, ou si des commandes qui déclenchent des actions dans l'appareil de "
    "terrain peuvent ou non avoir lieu. Selon l'appareil de terrain, ce mode peut être commandé "
    "par l'utilisateur, soit par le matériel de l'appareil de terrain, soit par le protocole "
    "HART."
    "|de|Schreibschutzmodus- Gibt an, ob Variablen in das Feldgerät geschrieben werden können "
    "oder ob Kommandos, die Aktionen im Feldgerät auslösen, ausgeführt werden können oder nicht. "
    "Je nach Feldgerät kann der Benutzer diesen Modus steuern, entweder über die Hardware des "
    "Feldgeräts oder über das HART-Protokoll."
    "|kt|kakikomikinnsi mo-do- hennsuu wo fi-rudo debaisu ni kakikomeruka, fi-rudo debaisu de "
    "dousa wo okonau komanndo ga zikkou dekiruka douka wo simesimasu. fi-rudo debaisu ni "
    "yotte wa, kono mo-do wa fi-rudo debaisu no ha-dowea mataha .b.HART.e. purotokoru de "
    "yu-za- ga seigyo dekimasu.";

// Short label for the PV sensor serial number. The |kt| segment keeps the .b. and .e. markers as
// written.
inline constexpr std::string_view kSensorSerialLabel =
    "PV Snsr s/n|fr|N° série capt VP|de|PV Sens. Seriennr|kt|.b.PV .e.sennsa- .b.S/N.e.";

// Help text that goes with kSensorSerialLabel, with English, French and German segments but no
// |kt| segment.
inline constexpr std::string_view kSensorSerialHelp =
    "Sensor Serial Number- Uniquely identifies the sensor from which the Digital Value "
    "representation or Field Device variable is primarily derived."
    "|fr|Numéro de série du capteur- Identifie de manière unique le capteur dont la "
    "représentation de la valeur numérique ou la variable de l'appareil de terrain est "
    "principalement dérivée."
    "|de|Sensor-Seriennummer- Identifiziert eindeutig den Sensor, von dem die Darstellung des "
    "Digitalwerts oder die Feldgerätevariable hauptsächlich abgeleitet wird.";

}  // namespace ktr::vars
