// HART engineering unit codes: description the unit symbol, help the unit name, each in
// English, French, German and Japanese. Grouped by quantity in the order of the universal
// device description, temperature first and the four special codes last.
#pragma once

#include "variables/code_tables.h"

namespace ktr::vars {

// Rows are grouped by quantity, not sorted by code, and the analytical and misc groups each appear
// more than once. Each code still appears only once. To add a unit, check its value against every
// group, not just its neighbours. The text format matches the material table: English first, then
// each tagged translation. For example, code 4's description gives "mmCE" after |fr| and "mmWS"
// after |de|. The kt text keeps the symbol between .b. and .e. markers. The last four rows, 250 to
// 253, reuse the shared texts from code_tables.h.
inline constexpr EnumRow kUnitItems[] = {
    // temperature
    {.value = 32,
     .description = "degC|fr|°C|de|°C|kt|.b.degC.e.",
     .help = "Degrees Celsius|fr|Degrés Celsius|de|Grad Celsius|kt|serusiusu do"},
    {.value = 33,
     .description = "degF|fr|°F|de|°F|kt|.b.degF.e.",
     .help = "Degrees Fahrenheit|fr|Degrés Fahrenheit|de|Grad Fahrenheit|kt|kasi do"},
    {.value = 34,
     .description = "degR|fr|°R|de|°R|kt|.b.degR.e.",
     .help = "Degrees Rankine|fr|Degrés Rankine|de|Grad Rankine|kt|rannkinn do"},
    {.value = 35,
     .description = "Kelvin|fr|Kelvin|de|Kelvin|kt|.b.Kelvin.e.",
     .help = "Degrees Kelvin|fr|Degrés Kelvin|de|Grad Kelvin|kt|kerubinn do"},
    // pressure
    {.value = 1,
     .description = "inH2O|fr|inH2O|de|inH2O|kt|.b.inH2O.e.",
     .help = "Inches of Water at 68 Degrees F"
             "|fr|Pouces d'eau à 68 °F"
             "|de|Zoll Wassersäule bei 68 °F"
             "|kt|inti suityuu (.b.68 degF.e.)"},
    {.value = 2,
     .description = "inHg|fr|inHg|de|inHg|kt|.b.inHg.e.",
     .help = "Inches of Mercury at 0 Degrees C"
             "|fr|Pouces de mercure à 0 °C"
             "|de|Zoll Quecksilbersäule bei 0 °C"
             "|kt|inti suiginntyuu (.b.0 degC.e.)"},
    {.value = 3,
     .description = "ftH2O|fr|ftH2O|de|ftH2O|kt|.b.ftH2O.e.",
     .help = "Feet of Water at 68 Degrees F"
             "|fr|Pieds d'eau à 68 °F"
             "|de|Fuß Wassersäule bei 68 °F"
             "|kt|fi-to suityuu (.b.68 degF.e.)"},
    {.value = 4,
     .description = "mmH2O|fr|mmCE|de|mmWS|kt|.b.mmH2O.e.",
     .help = "Millimeters of Water at 68 Degrees F"
             "|fr|Millimètres d'eau à 68 °F"
             "|de|Millimeter Wassersäule bei 68 °F"
             "|kt|mirime-toru suityuu (.b.68 degF.e.)"},
    {.value = 5,
     .description = "mmHg|fr|mmHg|de|mmHg|kt|.b.mmHg.e.",
     .help = "Millimeters of Mercury at 0 Degrees C"
             "|fr|Millimètres de mercure à 0 °C"
             "|de|Millimeter Quecksilbersäule bei 0 °C"
             "|kt|mirime-toru suiginntyuu (.b.0 degC.e.)"},
    {.value = 6,
     .description = "psi|fr|psi|de|psi|kt|.b.psi.e.",
     .help = "Pounds per Square Inch"
             "|fr|Livres par pouce carré"
             "|de|Pfund pro Quadratzoll"
             "|kt|ponndo mai heihou inti"},
    {.value = 7,
     .description = "bar|fr|bar|de|bar|kt|.b.bar.e.",
     .help = "Bars|fr|Bars|de|Bar|kt|ba-ru"},
    {.value = 8,
     .description = "mbar|fr|mbar|de|mbar|kt|.b.mbar.e.",
     .help = "Millibars|fr|Millibars|de|Millibar|kt|miriba-ru"},
    {.value = 9,
     .description = "g/Sqcm|fr|g/cm²|de|g/cm²|kt|.b.g/Sqcm.e.",
     .help = "Grams per Square Centimeter"
             "|fr|Grammes par centimètre carré"
             "|de|Gramm pro Quadratzentimeter"
             "|kt|guramu mai heihou senntime-toru"},
    {.value = 10,
     .description = "kg/Sqcm|fr|kg/cm²|de|kg/cm²|kt|.b.kg/Sqcm.e.",
     .help = "Kilograms per Square Centimeter"
             "|fr|Kilogrammes par centimètre carré"
             "|de|Kilogramm pro Quadratzentimeter"
             "|kt|kiroguramu mai heihou senntime-toru"},
    {.value = 11,
     .description = "Pa|fr|Pa|de|Pa|kt|.b.Pa.e.",
     .help = "Pascals|fr|Pascals|de|Pascal|kt|pasukaru"},
    {.value = 12,
     .description = "kPa|fr|kPa|de|kPa|kt|.b.kPa.e.",
     .help = "Kilopascals|fr|Kilopascals|de|Kilopascal|kt|kiropasukaru"},
    {.value = 13,
     .description = "torr|fr|Torr|de|Torr|kt|.b.torr.e.",
     .help = "Torr|fr|Torrs|de|Torr|kt|toru"},
    {.value = 14,
     .description = "atm|fr|atm|de|atm|kt|.b.atm.e.",
     .help = "Atmospheres|fr|Atmosphères|de|Atmosphären|kt|kiatu"},
    {.value = 145,
     .description = "inH2O @60DegF|fr|inH2O @60°F|de|inH2O @60°F|kt|.b.inH2O @60DegF.e.",
     .help = "Inches of Water at 60 Degrees F"
             "|fr|Pouces d'eau à 60 °F"
             "|de|Zoll Wassersäule bei 60 °F"
             "|kt|inti suityuu (.b.60 degF.e.)"},
    {.value = 237,
     .description = "MPa|fr|MPa|de|MPa|kt|.b.MPa.e.",
     .help = "Megapascals|fr|Mégapascals|de|Megapascal|kt|megapasukaru"},
    {.value = 238,
     .description = "inH2O @4DegC|fr|inH2O @4°C|de|inH2O @4°C|kt|.b.inH2O @4DegC.e.",
     .help = "Inches of Water at 4 Degrees C"
             "|fr|Pouces d'eau à 4 °C"
             "|de|Zoll Wassersäule bei 4 °C"
             "|kt|inti suityuu (.b.4 degC.e.)"},
    {.value = 239,
     .description = "mmH2O @4DegC|fr|mmCE @4°C|de|mmWS @4°C|kt|.b.mmH2O @4DegC.e.",
     .help = "Millimeters of Water at 4 Degrees C"
             "|fr|Millimètres d'eau à 4 °C"
             "|de|Millimeter Wassersäule bei 4 °C"
             "|kt|mirime-toru suityuu (.b.4 degC.e.)"},
    // volume flow
    {.value = 15,
     .description = "Cuft/min|fr|ft³/min|de|ft³/min|kt|.b.Cuft/min.e.",
     .help = "Cubic Feet per Minute"
             "|fr|Pieds cubes par minute"
             "|de|Kubikfuß pro Minute"
             "|kt|rippou fi-to mai funn"},
    {.value = 16,
     .description = "gal/min|fr|gal/min|de|gal/min|kt|.b.gal/min.e.",
     .help = "Gallons per Minute"
             "|fr|Gallons par minute"
             "|de|Gallonen pro Minute"
             "|kt|garonn mai funn"},
    {.value = 17,
     .description = "L/min|fr|l/min|de|l/min|kt|.b.L/min.e.",
     .help = "Liters per Minute"
             "|fr|Litres par minute"
             "|de|Liter pro Minute"
             "|kt|rittoru mai funn"},
    {.value = 18,
     .description = "Impgal/min|fr|Impgal/min|de|Impgal/min|kt|.b.Impgal/min.e.",
     .help = "Imperial Gallons per Minute"
             "|fr|Gallons impériaux par minute"
             "|de|Imperial-Gallonen pro Minute"
             "|kt|eigaronn mai funn"},
    {.value = 19,
     .description = "Cum/h|fr|m³/h|de|m³/h|kt|.b.Cum/h.e.",
     .help = "Cubic Meters per Hour"
             "|fr|Mètres cubes par heure"
             "|de|Kubikmeter pro Stunde"
             "|kt|rippou me-toru mai zi"},
    {.value = 22,
     .description = "gal/s|fr|gal/s|de|gal/s|kt|.b.gal/s.e.",
     .help = "Gallons per Second"
             "|fr|Gallons par seconde"
             "|de|Gallonen pro Sekunde"
             "|kt|garonn mai byou"},
    {.value = 23,
     .description = "MMgal/d|fr|MMgal/d|de|MMgal/d|kt|.b.MMgal/d.e.",
     .help = "Million Gallons per Day"
             "|fr|Millions de gallons par jour"
             "|de|Millionen Gallonen pro Tag"
             "|kt|hyakumann garonn mai niti"},
    {.value = 24,
     .description = "L/s|fr|l/s|de|l/s|kt|.b.L/s.e.",
     .help = "Liters per Second"
             "|fr|Litres par seconde"
             "|de|Liter pro Sekunde"
             "|kt|rittoru mai byou"},
    {.value = 25,
     .description = "ML/d|fr|Ml/d|de|Ml/d|kt|.b.ML/d.e.",
     .help = "Million Liters per Day"
             "|fr|Millions de litres par jour"
             "|de|Millionen Liter pro Tag"
             "|kt|hyakumann rittoru mai niti"},
    {.value = 26,
     .description = "Cuft/s|fr|ft³/s|de|ft³/s|kt|.b.Cuft/s.e.",
     .help = "Cubic Feet per Second"
             "|fr|Pieds cubes par seconde"
             "|de|Kubikfuß pro Sekunde"
             "|kt|rippou fi-to mai byou"},
    {.value = 27,
     .description = "Cuft/d|fr|ft³/d|de|ft³/d|kt|.b.Cuft/d.e.",
     .help = "Cubic Feet per Day"
             "|fr|Pieds cubes par jour"
             "|de|Kubikfuß pro Tag"
             "|kt|rippou fi-to mai niti"},
    {.value = 28,
     .description = "Cum/s|fr|m³/s|de|m³/s|kt|.b.Cum/s.e.",
     .help = "Cubic Meters per Second"
             "|fr|Mètres cubes par seconde"
             "|de|Kubikmeter pro Sekunde"
             "|kt|rippou me-toru mai byou"},
    {.value = 29,
     .description = "Cum/d|fr|m³/d|de|m³/d|kt|.b.Cum/d.e.",
     .help = "Cubic Meters per Day"
             "|fr|Mètres cubes par jour"
             "|de|Kubikmeter pro Tag"
             "|kt|rippou me-toru mai niti"},
    {.value = 30,
     .description = "Impgal/h|fr|Impgal/h|de|Impgal/h|kt|.b.Impgal/h.e.",
     .help = "Imperial Gallons per Hour"
             "|fr|Gallons impériaux par heure"
             "|de|Imperial-Gallonen pro Stunde"
             "|kt|eigaronn mai zi"},
    {.value = 31,
     .description = "Impgal/d|fr|Impgal/d|de|Impgal/d|kt|.b.Impgal/d.e.",
     .help = "Imperial Gallons per Day"
             "|fr|Gallons impériaux par jour"
             "|de|Imperial-Gallonen pro Tag"
             "|kt|eigaronn mai niti"},
    {.value = 121,
     .description = "NmlCum/h|fr|Nm³/h|de|Nm³/h|kt|.b.NmlCum/h.e.",
     .help = "Normal Cubic Meters per Hour"
             "|fr|Mètres cubes normaux par heure"
             "|de|Normkubikmeter pro Stunde"
             "|kt|no-maru rippou me-toru mai zi"},
    {.value = 122,
     .description = "NmlL/h|fr|Nl/h|de|Nl/h|kt|.b.NmlL/h.e.",
     .help = "Normal Liters per Hour"
             "|fr|Litres normaux par heure"
             "|de|Normliter pro Stunde"
             "|kt|no-maru rittoru mai zi"},
    {.value = 123,
     .description = "StdCuft/min|fr|ft³std/min|de|Std.ft³/min|kt|.b.StdCuft/min.e.",
     .help = "Standard Cubic Feet per Minute"
             "|fr|Pieds cubes standard par minute"
             "|de|Standardkubikfuß pro Minute"
             "|kt|hyouzyunn rippou fi-to mai funn"},
    {.value = 130,
     .description = "Cuft/h|fr|ft³/h|de|ft³/h|kt|.b.Cuft/h.e.",
     .help = "Cubic Feet per Hour"
             "|fr|Pieds cubes par heure"
             "|de|Kubikfuß pro Stunde"
             "|kt|rippou fi-to mai zi"},
    {.value = 131,
     .description = "Cum/min|fr|m³/min|de|m³/min|kt|.b.Cum/min.e.",
     .help = "Cubic Meters per Minute"
             "|fr|Mètres cubes par minute"
             "|de|Kubikmeter pro Minute"
             "|kt|rippou me-toru mai funn"},
    {.value = 132,
     .description = "bbl/s|fr|bbl/s|de|bbl/s|kt|.b.bbl/s.e.",
     .help = "Barrels per Second"
             "|fr|Barils par seconde"
             "|de|Barrel pro Sekunde"
             "|kt|bareru mai byou"},
    {.value = 133,
     .description = "bbl/min|fr|bbl/min|de|bbl/min|kt|.b.bbl/min.e.",
     .help = "Barrels per Minute"
             "|fr|Barils par minute"
             "|de|Barrel pro Minute"
             "|kt|bareru mai funn"},
    {.value = 134,
     .description = "bbl/h|fr|bbl/h|de|bbl/h|kt|.b.bbl/h.e.",
     .help = "Barrels per Hour|fr|Barils par heure|de|Barrel pro Stunde|kt|bareru mai zi"},
    {.value = 135,
     .description = "bbl/d|fr|bbl/d|de|bbl/d|kt|.b.bbl/d.e.",
     .help = "Barrels per Day|fr|Barils par jour|de|Barrel pro Tag|kt|bareru mai niti"},
    {.value = 136,
     .description = "gal/h|fr|gal/h|de|gal/h|kt|.b.gal/h.e.",
     .help = "Gallons per Hour"
             "|fr|Gallons par heure"
             "|de|Gallonen pro Stunde"
             "|kt|garonn mai zi"},
    {.value = 137,
     .description = "Impgal/s|fr|Impgal/s|de|Impgal/s|kt|.b.Impgal/s.e.",
     .help = "Imperial Gallons per Second"
             "|fr|Gallons impériaux par seconde"
             "|de|Imperial-Gallonen pro Sekunde"
             "|kt|eigaronn mai byou"},
    {.value = 138,
     .description = "L/h|fr|l/h|de|l/h|kt|.b.L/h.e.",
     .help = "Liters per Hour|fr|Litres par heure|de|Liter pro Stunde|kt|rittoru mai zi"},
    {.value = 235,
     .description = "gal/d|fr|gal/d|de|gal/d|kt|.b.gal/d.e.",
     .help = "Gallons per Day|fr|Gallons par jour|de|Gallonen pro Tag|kt|garonn mai niti"},
    // velocity
    {.value = 20,
     .description = "ft/s|fr|ft/s|de|ft/s|kt|.b.ft/s.e.",
     .help = "Feet per Second|fr|Pieds par seconde|de|Fuß pro Sekunde|kt|fi-to mai byou"},
    {.value = 21,
     .description = "m/s|fr|m/s|de|m/s|kt|.b.m/s.e.",
     .help = "Meters per Second"
             "|fr|Mètres par seconde"
             "|de|Meter pro Sekunde"
             "|kt|me-toru mai byou"},
    {.value = 114,
     .description = "in/s|fr|in/s|de|in/s|kt|.b.in/s.e.",
     .help = "Inches per Second"
             "|fr|Pouces par seconde"
             "|de|Zoll pro Sekunde"
             "|kt|inti mai byou"},
    {.value = 115,
     .description = "in/min|fr|in/min|de|in/min|kt|.b.in/min.e.",
     .help = "Inches per Minute|fr|Pouces par minute|de|Zoll pro Minute|kt|inti mai funn"},
    {.value = 116,
     .description = "ft/min|fr|ft/min|de|ft/min|kt|.b.ft/min.e.",
     .help = "Feet per Minute|fr|Pieds par minute|de|Fuß pro Minute|kt|fi-to mai funn"},
    {.value = 120,
     .description = "m/h|fr|m/h|de|m/h|kt|.b.m/h.e.",
     .help = "Meters per Hour|fr|Mètres par heure|de|Meter pro Stunde|kt|me-toru mai zi"},
    // volume
    {.value = 40,
     .description = "gal|fr|gal|de|gal|kt|.b.gal.e.",
     .help = "Gallons|fr|Gallons|de|Gallonen|kt|garonn"},
    {.value = 41,
     .description = "L|fr|l|de|l|kt|.b.L.e.",
     .help = "Liters|fr|Litres|de|Liter|kt|rittoru"},
    {.value = 42,
     .description = "Impgal|fr|Impgal|de|Impgal|kt|.b.Impgal.e.",
     .help = "Imperial Gallons|fr|Gallons impériaux|de|Imperial-Gallonen|kt|eigaronn"},
    {.value = 43,
     .description = "Cum|fr|m³|de|m³|kt|.b.Cum.e.",
     .help = "Cubic Meters|fr|Mètres cubes|de|Kubikmeter|kt|rippou me-toru"},
    {.value = 46,
     .description = "bbl|fr|bbl|de|bbl|kt|.b.bbl.e.",
     .help = "Barrels (42 US Gallons)"
             "|fr|Barils (42 gallons US)"
             "|de|Barrel (42 US-Gallonen)"
             "|kt|bareru (.b.42.e. beikoku garonn)"},
    {.value = 110,
     .description = "bush|fr|bush|de|bush|kt|.b.bush.e.",
     .help = "Bushels|fr|Boisseaux|de|Bushel|kt|bultusyeru"},
    {.value = 111,
     .description = "Cuyd|fr|yd³|de|yd³|kt|.b.Cuyd.e.",
     .help = "Cubic Yards|fr|Yards cubes|de|Kubikyard|kt|rippou ya-do"},
    {.value = 112,
     .description = "Cuft|fr|ft³|de|ft³|kt|.b.Cuft.e.",
     .help = "Cubic Feet|fr|Pieds cubes|de|Kubikfuß|kt|rippou fi-to"},
    {.value = 113,
     .description = "Cuin|fr|in³|de|in³|kt|.b.Cuin.e.",
     .help = "Cubic Inches|fr|Pouces cubes|de|Kubikzoll|kt|rippou inti"},
    {.value = 124,
     .description = "bbl liq|fr|bbl liq|de|bbl liq|kt|.b.bbl liq.e.",
     .help = "Liquid Barrels (31.5 US Gallons)"
             "|fr|Barils de liquide (31,5 gallons US)"
             "|de|Flüssigkeitsbarrel (31,5 US-Gallonen)"
             "|kt|ekitai bareru (.b.31.5.e. beikoku garonn)"},
    {.value = 166,
     .description = "NmlCum|fr|Nm³|de|Nm³|kt|.b.NmlCum.e.",
     .help = "Normal Cubic Meters"
             "|fr|Mètres cubes normaux"
             "|de|Normkubikmeter"
             "|kt|no-maru rippou me-toru"},
    {.value = 167,
     .description = "NmlL|fr|Nl|de|Nl|kt|.b.NmlL.e.",
     .help = "Normal Liters|fr|Litres normaux|de|Normliter|kt|no-maru rittoru"},
    {.value = 168,
     .description = "StdCuft|fr|ft³std|de|Std.ft³|kt|.b.StdCuft.e.",
     .help = "Standard Cubic Feet"
             "|fr|Pieds cubes standard"
             "|de|Standardkubikfuß"
             "|kt|hyouzyunn rippou fi-to"},
    {.value = 236,
     .description = "hL|fr|hl|de|hl|kt|.b.hL.e.",
     .help = "Hectoliters|fr|Hectolitres|de|Hektoliter|kt|hekutorittoru"},
    // length
    {.value = 44,
     .description = "ft|fr|ft|de|ft|kt|.b.ft.e.",
     .help = "Feet|fr|Pieds|de|Fuß|kt|fi-to"},
    {.value = 45,
     .description = "m|fr|m|de|m|kt|.b.m.e.",
     .help = "Meters|fr|Mètres|de|Meter|kt|me-toru"},
    {.value = 47,
     .description = "in|fr|in|de|in|kt|.b.in.e.",
     .help = "Inches|fr|Pouces|de|Zoll|kt|inti"},
    {.value = 48,
     .description = "cm|fr|cm|de|cm|kt|.b.cm.e.",
     .help = "Centimeters|fr|Centimètres|de|Zentimeter|kt|senntime-toru"},
    {.value = 49,
     .description = "mm|fr|mm|de|mm|kt|.b.mm.e.",
     .help = "Millimeters|fr|Millimètres|de|Millimeter|kt|mirime-toru"},
    // time
    {.value = 50,
     .description = "min|fr|min|de|min|kt|.b.min.e.",
     .help = "Minutes|fr|Minutes|de|Minuten|kt|funn"},
    {.value = 51,
     .description = "s|fr|s|de|s|kt|.b.s.e.",
     .help = "Seconds|fr|Secondes|de|Sekunden|kt|byou"},
    {.value = 52,
     .description = "h|fr|h|de|h|kt|.b.h.e.",
     .help = "Hours|fr|Heures|de|Stunden|kt|zikann"},
    {.value = 53, .description = "d|fr|d|de|d|kt|.b.d.e.", .help = "Days|fr|Jours|de|Tage|kt|niti"},
    // mass
    {.value = 60,
     .description = "g|fr|g|de|g|kt|.b.g.e.",
     .help = "Grams|fr|Grammes|de|Gramm|kt|guramu"},
    {.value = 61,
     .description = "kg|fr|kg|de|kg|kt|.b.kg.e.",
     .help = "Kilograms|fr|Kilogrammes|de|Kilogramm|kt|kiroguramu"},
    {.value = 62,
     .description = "MetTon|fr|t|de|t|kt|.b.MetTon.e.",
     .help = "Metric Tons|fr|Tonnes métriques|de|Metrische Tonnen|kt|me-toru tonn"},
    {.value = 63,
     .description = "lb|fr|lb|de|lb|kt|.b.lb.e.",
     .help = "Pounds|fr|Livres|de|Pfund|kt|ponndo"},
    {.value = 64,
     .description = "STon|fr|STon|de|STon|kt|.b.STon.e.",
     .help = "Short Tons|fr|Tonnes courtes|de|Amerikanische Tonnen|kt|syo-to tonn"},
    {.value = 65,
     .description = "LTon|fr|LTon|de|LTon|kt|.b.LTon.e.",
     .help = "Long Tons|fr|Tonnes longues|de|Britische Tonnen|kt|ronngu tonn"},
    {.value = 125,
     .description = "ounce|fr|oz|de|oz|kt|.b.ounce.e.",
     .help = "Ounces|fr|Onces|de|Unzen|kt|onnsu"},
    // mass flow
    {.value = 70,
     .description = "g/s|fr|g/s|de|g/s|kt|.b.g/s.e.",
     .help = "Grams per Second"
             "|fr|Grammes par seconde"
             "|de|Gramm pro Sekunde"
             "|kt|guramu mai byou"},
    {.value = 71,
     .description = "g/min|fr|g/min|de|g/min|kt|.b.g/min.e.",
     .help = "Grams per Minute"
             "|fr|Grammes par minute"
             "|de|Gramm pro Minute"
             "|kt|guramu mai funn"},
    {.value = 72,
     .description = "g/h|fr|g/h|de|g/h|kt|.b.g/h.e.",
     .help = "Grams per Hour|fr|Grammes par heure|de|Gramm pro Stunde|kt|guramu mai zi"},
    {.value = 73,
     .description = "kg/s|fr|kg/s|de|kg/s|kt|.b.kg/s.e.",
     .help = "Kilograms per Second"
             "|fr|Kilogrammes par seconde"
             "|de|Kilogramm pro Sekunde"
             "|kt|kiroguramu mai byou"},
    {.value = 74,
     .description = "kg/min|fr|kg/min|de|kg/min|kt|.b.kg/min.e.",
     .help = "Kilograms per Minute"
             "|fr|Kilogrammes par minute"
             "|de|Kilogramm pro Minute"
             "|kt|kiroguramu mai funn"},
    {.value = 75,
     .description = "kg/h|fr|kg/h|de|kg/h|kt|.b.kg/h.e.",
     .help = "Kilograms per Hour"
             "|fr|Kilogrammes par heure"
             "|de|Kilogramm pro Stunde"
             "|kt|kiroguramu mai zi"},
    {.value = 76,
     .description = "kg/d|fr|kg/d|de|kg/d|kt|.b.kg/d.e.",
     .help = "Kilograms per Day"
             "|fr|Kilogrammes par jour"
             "|de|Kilogramm pro Tag"
             "|kt|kiroguramu mai niti"},
    {.value = 77,
     .description = "MetTon/min|fr|t/min|de|t/min|kt|.b.MetTon/min.e.",
     .help = "Metric Tons per Minute"
             "|fr|Tonnes métriques par minute"
             "|de|Metrische Tonnen pro Minute"
             "|kt|me-toru tonn mai funn"},
    {.value = 78,
     .description = "MetTon/h|fr|t/h|de|t/h|kt|.b.MetTon/h.e.",
     .help = "Metric Tons per Hour"
             "|fr|Tonnes métriques par heure"
             "|de|Metrische Tonnen pro Stunde"
             "|kt|me-toru tonn mai zi"},
    {.value = 79,
     .description = "MetTon/d|fr|t/d|de|t/d|kt|.b.MetTon/d.e.",
     .help = "Metric Tons per Day"
             "|fr|Tonnes métriques par jour"
             "|de|Metrische Tonnen pro Tag"
             "|kt|me-toru tonn mai niti"},
    {.value = 80,
     .description = "lb/s|fr|lb/s|de|lb/s|kt|.b.lb/s.e.",
     .help = "Pounds per Second"
             "|fr|Livres par seconde"
             "|de|Pfund pro Sekunde"
             "|kt|ponndo mai byou"},
    {.value = 81,
     .description = "lb/min|fr|lb/min|de|lb/min|kt|.b.lb/min.e.",
     .help = "Pounds per Minute"
             "|fr|Livres par minute"
             "|de|Pfund pro Minute"
             "|kt|ponndo mai funn"},
    {.value = 82,
     .description = "lb/h|fr|lb/h|de|lb/h|kt|.b.lb/h.e.",
     .help = "Pounds per Hour|fr|Livres par heure|de|Pfund pro Stunde|kt|ponndo mai zi"},
    {.value = 83,
     .description = "lb/d|fr|lb/d|de|lb/d|kt|.b.lb/d.e.",
     .help = "Pounds per Day|fr|Livres par jour|de|Pfund pro Tag|kt|ponndo mai niti"},
    {.value = 84,
     .description = "STon/min|fr|STon/min|de|STon/min|kt|.b.STon/min.e.",
     .help = "Short Tons per Minute"
             "|fr|Tonnes courtes par minute"
             "|de|Amerikanische Tonnen pro Minute"
             "|kt|syo-to tonn mai funn"},
    {.value = 85,
     .description = "STon/h|fr|STon/h|de|STon/h|kt|.b.STon/h.e.",
     .help = "Short Tons per Hour"
             "|fr|Tonnes courtes par heure"
             "|de|Amerikanische Tonnen pro Stunde"
             "|kt|syo-to tonn mai zi"},
    {.value = 86,
     .description = "STon/d|fr|STon/d|de|STon/d|kt|.b.STon/d.e.",
     .help = "Short Tons per Day"
             "|fr|Tonnes courtes par jour"
             "|de|Amerikanische Tonnen pro Tag"
             "|kt|syo-to tonn mai niti"},
    {.value = 87,
     .description = "LTon/h|fr|LTon/h|de|LTon/h|kt|.b.LTon/h.e.",
     .help = "Long Tons per Hour"
             "|fr|Tonnes longues par heure"
             "|de|Britische Tonnen pro Stunde"
             "|kt|ronngu tonn mai zi"},
    {.value = 88,
     .description = "LTon/d|fr|LTon/d|de|LTon/d|kt|.b.LTon/d.e.",
     .help = "Long Tons per Day"
             "|fr|Tonnes longues par jour"
             "|de|Britische Tonnen pro Tag"
             "|kt|ronngu tonn mai niti"},
    // density
    {.value = 90,
     .description = "SGU|fr|SGU|de|SGU|kt|.b.SGU.e.",
     .help = "Specific Gravity Units"
             "|fr|Unités de densité relative"
             "|de|Einheiten der relativen Dichte"
             "|kt|hizyuu tanni"},
    {.value = 91,
     .description = "g/Cucm|fr|g/cm³|de|g/cm³|kt|.b.g/Cucm.e.",
     .help = "Grams per Cubic Centimeter"
             "|fr|Grammes par centimètre cube"
             "|de|Gramm pro Kubikzentimeter"
             "|kt|guramu mai rippou senntime-toru"},
    {.value = 92,
     .description = "kg/Cum|fr|kg/m³|de|kg/m³|kt|.b.kg/Cum.e.",
     .help = "Kilograms per Cubic Meter"
             "|fr|Kilogrammes par mètre cube"
             "|de|Kilogramm pro Kubikmeter"
             "|kt|kiroguramu mai rippou me-toru"},
    {.value = 93,
     .description = "lb/gal|fr|lb/gal|de|lb/gal|kt|.b.lb/gal.e.",
     .help = "Pounds per Gallon"
             "|fr|Livres par gallon"
             "|de|Pfund pro Gallone"
             "|kt|ponndo mai garonn"},
    {.value = 94,
     .description = "lb/Cuft|fr|lb/ft³|de|lb/ft³|kt|.b.lb/Cuft.e.",
     .help = "Pounds per Cubic Foot"
             "|fr|Livres par pied cube"
             "|de|Pfund pro Kubikfuß"
             "|kt|ponndo mai rippou fi-to"},
    {.value = 95,
     .description = "g/mL|fr|g/ml|de|g/ml|kt|.b.g/mL.e.",
     .help = "Grams per Milliliter"
             "|fr|Grammes par millilitre"
             "|de|Gramm pro Milliliter"
             "|kt|guramu mai miririttoru"},
    {.value = 96,
     .description = "kg/L|fr|kg/l|de|kg/l|kt|.b.kg/L.e.",
     .help = "Kilograms per Liter"
             "|fr|Kilogrammes par litre"
             "|de|Kilogramm pro Liter"
             "|kt|kiroguramu mai rittoru"},
    {.value = 97,
     .description = "g/L|fr|g/l|de|g/l|kt|.b.g/L.e.",
     .help = "Grams per Liter"
             "|fr|Grammes par litre"
             "|de|Gramm pro Liter"
             "|kt|guramu mai rittoru"},
    {.value = 98,
     .description = "lb/Cuin|fr|lb/in³|de|lb/in³|kt|.b.lb/Cuin.e.",
     .help = "Pounds per Cubic Inch"
             "|fr|Livres par pouce cube"
             "|de|Pfund pro Kubikzoll"
             "|kt|ponndo mai rippou inti"},
    {.value = 99,
     .description = "STon/Cuyd|fr|STon/yd³|de|STon/yd³|kt|.b.STon/Cuyd.e.",
     .help = "Short Tons per Cubic Yard"
             "|fr|Tonnes courtes par yard cube"
             "|de|Amerikanische Tonnen pro Kubikyard"
             "|kt|syo-to tonn mai rippou ya-do"},
    {.value = 100,
     .description = "degTwad|fr|°Tw|de|°Tw|kt|.b.degTwad.e.",
     .help = "Degrees Twaddell|fr|Degrés Twaddell|de|Grad Twaddell|kt|tuwadoru do"},
    {.value = 102,
     .description = "degBaum hv|fr|°Bé lourd|de|°Bé schwer|kt|.b.degBaum hv.e.",
     .help = "Degrees Baume Heavy"
             "|fr|Degrés Baumé lourd"
             "|de|Grad Baumé schwer"
             "|kt|bo-me do (zyuueki)"},
    {.value = 103,
     .description = "degBaum lt|fr|°Bé léger|de|°Bé leicht|kt|.b.degBaum lt.e.",
     .help = "Degrees Baume Light"
             "|fr|Degrés Baumé léger"
             "|de|Grad Baumé leicht"
             "|kt|bo-me do (keieki)"},
    {.value = 104,
     .description = "degAPI|fr|°API|de|°API|kt|.b.degAPI.e.",
     .help = "Degrees API|fr|Degrés API|de|Grad API|kt|.b.API.e. do"},
    {.value = 146,
     .description = "ug/L|fr|µg/l|de|µg/l|kt|.b.ug/L.e.",
     .help = "Micrograms per Liter"
             "|fr|Microgrammes par litre"
             "|de|Mikrogramm pro Liter"
             "|kt|maikuroguramu mai rittoru"},
    {.value = 147,
     .description = "ug/Cum|fr|µg/m³|de|µg/m³|kt|.b.ug/Cum.e.",
     .help = "Micrograms per Cubic Meter"
             "|fr|Microgrammes par mètre cube"
             "|de|Mikrogramm pro Kubikmeter"
             "|kt|maikuroguramu mai rippou me-toru"},
    // viscosity
    {.value = 54,
     .description = "cST|fr|cSt|de|cSt|kt|.b.cST.e.",
     .help = "Centistokes|fr|Centistokes|de|Zentistokes|kt|senntisuto-kusu"},
    {.value = 55,
     .description = "cP|fr|cP|de|cP|kt|.b.cP.e.",
     .help = "Centipoise|fr|Centipoises|de|Zentipoise|kt|senntipoazu"},
    // electrical
    {.value = 36,
     .description = "mV|fr|mV|de|mV|kt|.b.mV.e.",
     .help = "Millivolts|fr|Millivolts|de|Millivolt|kt|miriboruto"},
    {.value = 58,
     .description = "V|fr|V|de|V|kt|.b.V.e.",
     .help = "Volts|fr|Volts|de|Volt|kt|boruto"},
    {.value = 39,
     .description = "mA|fr|mA|de|mA|kt|.b.mA.e.",
     .help = "Milliamperes|fr|Milliampères|de|Milliampere|kt|miriannpea"},
    {.value = 37,
     .description = "ohm|fr|ohm|de|Ohm|kt|.b.ohm.e.",
     .help = "Ohms|fr|Ohms|de|Ohm|kt|o-mu"},
    {.value = 163,
     .description = "kO|fr|kohm|de|kOhm|kt|.b.kO.e.",
     .help = "Kiloohms|fr|Kiloohms|de|Kiloohm|kt|kiro o-mu"},
    // energy/power
    {.value = 69,
     .description = "Nm|fr|Nm|de|Nm|kt|.b.Nm.e.",
     .help = "Newton Meters|fr|Newtons-mètres|de|Newtonmeter|kt|nyu-tonn me-toru"},
    {.value = 89,
     .description = "datherm|fr|datherm|de|datherm|kt|.b.datherm.e.",
     .help = "Deka Therms|fr|Décathermies|de|Dekatherm|kt|dekasa-mu"},
    {.value = 126,
     .description = "ft lbf|fr|ft lbf|de|ft lbf|kt|.b.ft lbf.e.",
     .help = "Foot Pound Force"
             "|fr|Pieds-livres force"
             "|de|Fuß-Pfund-Kraft"
             "|kt|fi-to ponndo fo-su"},
    {.value = 128,
     .description = "kWh|fr|kWh|de|kWh|kt|.b.kWh.e.",
     .help = "Kilowatt Hours|fr|Kilowattheures|de|Kilowattstunden|kt|kirowaltuto zi"},
    {.value = 164,
     .description = "MJ|fr|MJ|de|MJ|kt|.b.MJ.e.",
     .help = "Megajoules|fr|Mégajoules|de|Megajoule|kt|megazyu-ru"},
    {.value = 165,
     .description = "Btu|fr|Btu|de|Btu|kt|.b.Btu.e.",
     .help = "British Thermal Units"
             "|fr|Unités thermiques britanniques"
             "|de|Britische Wärmeeinheiten"
             "|kt|eikoku neturyou tanni"},
    {.value = 162,
     .description = "Mcal|fr|Mcal|de|Mcal|kt|.b.Mcal.e.",
     .help = "Megacalories|fr|Mégacalories|de|Megakalorien|kt|megakarori-"},
    {.value = 127,
     .description = "kW|fr|kW|de|kW|kt|.b.kW.e.",
     .help = "Kilowatts|fr|Kilowatts|de|Kilowatt|kt|kirowaltuto"},
    {.value = 129,
     .description = "hp|fr|hp|de|hp|kt|.b.hp.e.",
     .help = "Horsepower"
             "|fr|Chevaux-vapeur britanniques"
             "|de|Britische Pferdestärken"
             "|kt|eibariki"},
    {.value = 140,
     .description = "Mcal/h|fr|Mcal/h|de|Mcal/h|kt|.b.Mcal/h.e.",
     .help = "Megacalories per Hour"
             "|fr|Mégacalories par heure"
             "|de|Megakalorien pro Stunde"
             "|kt|megakarori- mai zi"},
    {.value = 141,
     .description = "MJ/h|fr|MJ/h|de|MJ/h|kt|.b.MJ/h.e.",
     .help = "Megajoules per Hour"
             "|fr|Mégajoules par heure"
             "|de|Megajoule pro Stunde"
             "|kt|megazyu-ru mai zi"},
    {.value = 142,
     .description = "Btu/h|fr|Btu/h|de|Btu/h|kt|.b.Btu/h.e.",
     .help = "British Thermal Units per Hour"
             "|fr|Unités thermiques britanniques par heure"
             "|de|Britische Wärmeeinheiten pro Stunde"
             "|kt|eikoku neturyou tanni mai zi"},
    // rotation
    {.value = 117,
     .description = "deg/s|fr|°/s|de|°/s|kt|.b.deg/s.e.",
     .help = "Degrees per Second|fr|Degrés par seconde|de|Grad pro Sekunde|kt|do mai byou"},
    {.value = 118,
     .description = "rev/s|fr|tr/s|de|U/s|kt|.b.rev/s.e.",
     .help = "Revolutions per Second"
             "|fr|Tours par seconde"
             "|de|Umdrehungen pro Sekunde"
             "|kt|kaitenn mai byou"},
    {.value = 119,
     .description = "rpm|fr|tr/min|de|U/min|kt|.b.rpm.e.",
     .help = "Revolutions per Minute"
             "|fr|Tours par minute"
             "|de|Umdrehungen pro Minute"
             "|kt|kaitenn mai funn"},
    // frequency
    {.value = 38,
     .description = "Hz|fr|Hz|de|Hz|kt|.b.Hz.e.",
     .help = "Hertz|fr|Hertz|de|Hertz|kt|herutu"},
    // analytical
    {.value = 56,
     .description = "uMho|fr|µS|de|µS|kt|.b.uMho.e.",
     .help = "Microsiemens|fr|Microsiemens|de|Mikrosiemens|kt|maikuro zi-mennsu"},
    {.value = 57,
     .description = "%|fr|%|de|%|kt|.b.%.e.",
     .help = "Percent|fr|Pour cent|de|Prozent|kt|pa-sennto"},
    {.value = 59,
     .description = "pH|fr|pH|de|pH|kt|.b.pH.e.",
     .help = "pH|fr|pH|de|pH|kt|.b.pH.e."},
    {.value = 66,
     .description = "mS/cm|fr|mS/cm|de|mS/cm|kt|.b.mS/cm.e.",
     .help = "Millisiemens per Centimeter"
             "|fr|Millisiemens par centimètre"
             "|de|Millisiemens pro Zentimeter"
             "|kt|miri zi-mennsu mai senntime-toru"},
    {.value = 67,
     .description = "uS/cm|fr|µS/cm|de|µS/cm|kt|.b.uS/cm.e.",
     .help = "Microsiemens per Centimeter"
             "|fr|Microsiemens par centimètre"
             "|de|Mikrosiemens pro Zentimeter"
             "|kt|maikuro zi-mennsu mai senntime-toru"},
    // misc
    {.value = 68,
     .description = "N|fr|N|de|N|kt|.b.N.e.",
     .help = "Newtons|fr|Newtons|de|Newton|kt|nyu-tonn"},
    // analytical
    {.value = 101,
     .description = "degBrix|fr|°Bx|de|°Bx|kt|.b.degBrix.e.",
     .help = "Degrees Brix|fr|Degrés Brix|de|Grad Brix|kt|buriltukusu do"},
    {.value = 105,
     .description = "% sol-wt|fr|% sol-pds|de|% Fest-Gew|kt|.b.% sol-wt.e.",
     .help = "Percent Solids per Weight"
             "|fr|Pour cent de solides en poids"
             "|de|Prozent Feststoffe nach Gewicht"
             "|kt|kokeibunn zyuuryou pa-sennto"},
    {.value = 106,
     .description = "% sol-vol|fr|% sol-vol|de|% Fest-Vol|kt|.b.% sol-vol.e.",
     .help = "Percent Solids per Volume"
             "|fr|Pour cent de solides en volume"
             "|de|Prozent Feststoffe nach Volumen"
             "|kt|kokeibunn youseki pa-sennto"},
    {.value = 107,
     .description = "degBall|fr|°Balling|de|°Balling|kt|.b.degBall.e.",
     .help = "Degrees Balling|fr|Degrés Balling|de|Grad Balling|kt|barinngu do"},
    {.value = 108,
     .description = "proof/vol|fr|proof/vol|de|proof/vol|kt|.b.proof/vol.e.",
     .help = "Proof per Volume"
             "|fr|Proof en volume"
             "|de|Proof nach Volumen"
             "|kt|puru-fu (youseki)"},
    {.value = 109,
     .description = "proof/mass|fr|proof/mass|de|proof/mass|kt|.b.proof/mass.e.",
     .help = "Proof per Mass|fr|Proof en masse|de|Proof nach Masse|kt|puru-fu (situryou)"},
    {.value = 139,
     .description = "ppm|fr|ppm|de|ppm|kt|.b.ppm.e.",
     .help = "Parts per Million"
             "|fr|Parties par million"
             "|de|Teile pro Million"
             "|kt|hyakumannbunnritu"},
    // misc
    {.value = 143,
     .description = "deg|fr|°|de|°|kt|.b.deg.e.",
     .help = "Degrees|fr|Degrés|de|Grad|kt|do"},
    {.value = 144,
     .description = "rad|fr|rad|de|rad|kt|.b.rad.e.",
     .help = "Radians|fr|Radians|de|Radiant|kt|radiann"},
    // analytical
    {.value = 148,
     .description = "%Cs|fr|%Cs|de|%Cs|kt|.b.%Cs.e.",
     .help = "Percent Consistency"
             "|fr|Pour cent de consistance"
             "|de|Prozent Stoffdichte"
             "|kt|noudo pa-sennto"},
    {.value = 149,
     .description = "Vol%|fr|% vol|de|Vol%|kt|.b.Vol%.e.",
     .help = "Volume Percent"
             "|fr|Pour cent en volume"
             "|de|Volumenprozent"
             "|kt|youseki pa-sennto"},
    {.value = 154,
     .description = "mL/L|fr|ml/l|de|ml/l|kt|.b.mL/L.e.",
     .help = "Milliliters per Liter"
             "|fr|Millilitres par litre"
             "|de|Milliliter pro Liter"
             "|kt|miririttoru mai rittoru"},
    {.value = 155,
     .description = "uL/L|fr|µl/l|de|µl/l|kt|.b.uL/L.e.",
     .help = "Microliters per Liter"
             "|fr|Microlitres par litre"
             "|de|Mikroliter pro Liter"
             "|kt|maikurorittoru mai rittoru"},
    {.value = 161,
     .description = "%LEL|fr|%LIE|de|%UEG|kt|.b.%LEL.e.",
     .help = "Percent Lower Explosion Level"
             "|fr|Pour cent de la limite inférieure d'explosivité"
             "|de|Prozent der unteren Explosionsgrenze"
             "|kt|bakuhatu kagennkai pa-sennto"},
    {.value = 169,
     .description = "ppb|fr|ppb|de|ppb|kt|.b.ppb.e.",
     .help = "Parts per Billion"
             "|fr|Parties par milliard"
             "|de|Teile pro Milliarde"
             "|kt|zyuuokubunnritu"},
    {.value = 150,
     .description = "% Stm Qual|fr|% titre vap|de|% Dampfgeh|kt|.b.% Stm Qual.e.",
     .help = "Percent Steam Quality"
             "|fr|Pour cent de titre de vapeur"
             "|de|Prozent Dampfgehalt"
             "|kt|zyouki kawakido pa-sennto"},
    // misc
    {.value = 151,
     .description = "ftin16|fr|ftin16|de|ftin16|kt|.b.ftin16.e.",
     .help = "Feet in Sixteenths"
             "|fr|Pieds en seizièmes"
             "|de|Fuß in Sechzehnteln"
             "|kt|fi-to (.b.1/16.e. inti tanni)"},
    {.value = 152,
     .description = "Cuft/lb|fr|ft³/lb|de|ft³/lb|kt|.b.Cuft/lb.e.",
     .help = "Cubic Feet per Pound"
             "|fr|Pieds cubes par livre"
             "|de|Kubikfuß pro Pfund"
             "|kt|rippou fi-to mai ponndo"},
    {.value = 153,
     .description = "pF|fr|pF|de|pF|kt|.b.pF.e.",
     .help = "Picofarads|fr|Picofarads|de|Pikofarad|kt|pikofarado"},
    // analytical
    {.value = 160,
     .description = "% plato|fr|% Plato|de|% Plato|kt|.b.% plato.e.",
     .help = "Percent Plato|fr|Pour cent Plato|de|Prozent Plato|kt|purato- pa-sennto"},
    // special
    {.value = 250, .description = kNotUsed, .help = kNotUsedName},
    {.value = 251, .description = kNone, .help = kNoneName},
    {.value = 252, .description = kUnknown, .help = kUnknownName},
    {.value = 253, .description = kSpecial, .help = kSpecialName},
};

}  // namespace ktr::vars
