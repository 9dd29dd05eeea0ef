// HART material codes, ascending: description the short name of the table, help the full
// material name, each in English, French, German and Japanese. Trade names stay as they are;
// the help adds what the material is.
#pragma once

#include "variables/code_tables.h"

namespace ktr::vars {

// Rows run in ascending order of value: 0 to 28, then 30 to 38, then 234 to 237, 239, and 250 to
// 253, so codes 29 and 238 have no row. Each text starts with English, and a language tag between
// bars follows each translation. For example, code 5 reads "Tantalum", "Tantale" after |fr|,
// "Tantal" after |de|. In the kt texts, Latin names and numbers sit between .b. and .e., as in
// code 7. Rows 250 to 253 use the shared constants from code_tables.h, so editing those changes
// this table and the unit table together.
inline constexpr EnumRow kMaterialItems[] = {
    {.value = 0,
     .description = "Carbon Steel|fr|Acier au carbone|de|Kohlenstoffstahl|kt|tannsokou",
     .help = "Carbon Steel|fr|Acier au carbone|de|Kohlenstoffstahl|kt|tannsokou"},
    {.value = 1,
     .description = "304 SST|fr|Inox 304|de|Edelstahl 304|kt|.b.304 SST.e.",
     .help = "304 Stainless Steel"
             "|fr|Acier inoxydable 304"
             "|de|Edelstahl 304"
             "|kt|.b.304.e. sutennresu kou"},
    {.value = 2,
     .description = "316 SST|fr|Inox 316|de|Edelstahl 316|kt|.b.316 SST.e.",
     .help = "316 Stainless Steel"
             "|fr|Acier inoxydable 316"
             "|de|Edelstahl 316"
             "|kt|.b.316.e. sutennresu kou"},
    {.value = 3,
     .description = "Hastelloy C|fr|Hastelloy C|de|Hastelloy C|kt|.b.Hastelloy C.e.",
     .help = "Hastelloy C (nickel-molybdenum-chromium alloy)"
             "|fr|Hastelloy C (alliage nickel-molybdène-chrome)"
             "|de|Hastelloy C (Nickel-Molybdän-Chrom-Legierung)"
             "|kt|.b.Hastelloy C.e. (niltukeru moribudenn kuromu goukinn)"},
    {.value = 4,
     .description = "Monel|fr|Monel|de|Monel|kt|.b.Monel.e.",
     .help = "Monel (nickel-copper alloy)"
             "|fr|Monel (alliage nickel-cuivre)"
             "|de|Monel (Nickel-Kupfer-Legierung)"
             "|kt|.b.Monel.e. (niltukeru dou goukinn)"},
    {.value = 5,
     .description = "Tantalum|fr|Tantale|de|Tantal|kt|tanntaru",
     .help = "Tantalum|fr|Tantale|de|Tantal|kt|tanntaru"},
    {.value = 6,
     .description = "Titanium|fr|Titane|de|Titan|kt|titann",
     .help = "Titanium|fr|Titane|de|Titan|kt|titann"},
    {.value = 7,
     .description = "Pt-Ir|fr|Pt-Ir|de|Pt-Ir|kt|.b.Pt-Ir.e.",
     .help = "Platinum-Iridium|fr|Platine-iridium|de|Platin-Iridium|kt|puratina iridiumu"},
    {.value = 8,
     .description = "Alloy 20|fr|Alliage 20|de|Legierung 20|kt|.b.Alloy 20.e.",
     .help = "Alloy 20|fr|Alliage 20|de|Legierung 20|kt|goukinn .b.20.e."},
    {.value = 9,
     .description = "Co-Cr-Ni|fr|Co-Cr-Ni|de|Co-Cr-Ni|kt|.b.Co-Cr-Ni.e.",
     .help = "Cobalt-Chromium-Nickel"
             "|fr|Cobalt-chrome-nickel"
             "|de|Kobalt-Chrom-Nickel"
             "|kt|kobaruto kuromu niltukeru"},
    {.value = 10,
     .description = "PTFE|fr|PTFE|de|PTFE|kt|.b.PTFE.e.",
     .help = "Polytetrafluoroethylene (PTFE)"
             "|fr|Polytétrafluoroéthylène (PTFE)"
             "|de|Polytetrafluorethylen (PTFE)"
             "|kt|pori tetorafuruoroetirenn (.b.PTFE.e.)"},
    {.value = 11,
     .description = "Viton|fr|Viton|de|Viton|kt|.b.Viton.e.",
     .help = "Viton (fluoroelastomer)"
             "|fr|Viton (élastomère fluoré)"
             "|de|Viton (Fluorelastomer)"
             "|kt|.b.Viton.e. (fultuso gomu)"},
    {.value = 12,
     .description = "Buna-N|fr|Buna-N|de|Buna-N|kt|.b.Buna-N.e.",
     .help = "Buna-N (nitrile rubber)"
             "|fr|Buna-N (caoutchouc nitrile)"
             "|de|Buna-N (Nitrilkautschuk)"
             "|kt|.b.Buna-N.e. (nitoriru gomu)"},
    {.value = 13,
     .description = "Ethyl-Prop|fr|Éthylène-propylène|de|Ethylen-Propylen|kt|.b.Ethyl-Prop.e.",
     .help = "Ethylene Propylene"
             "|fr|Éthylène-propylène"
             "|de|Ethylen-Propylen"
             "|kt|etirenn puropirenn"},
    {.value = 14,
     .description = "Urethane|fr|Uréthane|de|Urethan|kt|uretann",
     .help = "Urethane|fr|Uréthane|de|Urethan|kt|uretann"},
    {.value = 15,
     .description = "Gold-Monel|fr|Monel doré|de|Monel vergoldet|kt|.b.Gold-Monel.e.",
     .help = "Gold-plated Monel"
             "|fr|Monel doré"
             "|de|Monel vergoldet"
             "|kt|kinnmeltuki .b.Monel.e."},
    {.value = 16,
     .description = "Tefzel|fr|Tefzel|de|Tefzel|kt|.b.Tefzel.e.",
     .help = "Tefzel (ETFE)|fr|Tefzel (ETFE)|de|Tefzel (ETFE)|kt|.b.Tefzel (ETFE).e."},
    {.value = 17,
     .description = "Ryton|fr|Ryton|de|Ryton|kt|.b.Ryton.e.",
     .help = "Ryton (polyphenylene sulfide)"
             "|fr|Ryton (polysulfure de phénylène)"
             "|de|Ryton (Polyphenylensulfid)"
             "|kt|.b.Ryton.e. (pori fenirenn sarufaido)"},
    {.value = 18,
     .description = "Ceramic|fr|Céramique|de|Keramik|kt|seramiltukusu",
     .help = "Ceramic|fr|Céramique|de|Keramik|kt|seramiltukusu"},
    {.value = 19,
     .description = "316L SST|fr|Inox 316L|de|Edelstahl 316L|kt|.b.316L SST.e.",
     .help = "316L Stainless Steel"
             "|fr|Acier inoxydable 316L"
             "|de|Edelstahl 316L"
             "|kt|.b.316L.e. sutennresu kou"},
    {.value = 20,
     .description = "PVC|fr|PVC|de|PVC|kt|.b.PVC.e.",
     .help = "Polyvinyl Chloride (PVC)"
             "|fr|Polychlorure de vinyle (PVC)"
             "|de|Polyvinylchlorid (PVC)"
             "|kt|enka biniru (.b.PVC.e.)"},
    {.value = 21,
     .description = "Nitrile Rubber|fr|Caoutchouc nitrile|de|Nitrilkautschuk|kt|nitoriru gomu",
     .help = "Nitrile Rubber|fr|Caoutchouc nitrile|de|Nitrilkautschuk|kt|nitoriru gomu"},
    {.value = 22,
     .description = "Kalrez|fr|Kalrez|de|Kalrez|kt|.b.Kalrez.e.",
     .help = "Kalrez (perfluoroelastomer)"
             "|fr|Kalrez (perfluoroélastomère)"
             "|de|Kalrez (Perfluorelastomer)"
             "|kt|.b.Kalrez.e. (pa-furuoro erasutoma-)"},
    {.value = 23,
     .description = "Inconel|fr|Inconel|de|Inconel|kt|.b.Inconel.e.",
     .help = "Inconel (nickel-chromium alloy)"
             "|fr|Inconel (alliage nickel-chrome)"
             "|de|Inconel (Nickel-Chrom-Legierung)"
             "|kt|.b.Inconel.e. (niltukeru kuromu goukinn)"},
    {.value = 24,
     .description = "Kynar|fr|Kynar|de|Kynar|kt|.b.Kynar.e.",
     .help = "Kynar (polyvinylidene fluoride)"
             "|fr|Kynar (polyfluorure de vinylidène)"
             "|de|Kynar (Polyvinylidenfluorid)"
             "|kt|.b.Kynar.e. (pori fultuka biniridenn)"},
    {.value = 25,
     .description = "Aluminium|fr|Aluminium|de|Aluminium|kt|aruminiumu",
     .help = "Aluminium|fr|Aluminium|de|Aluminium|kt|aruminiumu"},
    {.value = 26,
     .description = "Nickel|fr|Nickel|de|Nickel|kt|niltukeru",
     .help = "Nickel|fr|Nickel|de|Nickel|kt|niltukeru"},
    {.value = 27,
     .description = "FEP|fr|FEP|de|FEP|kt|.b.FEP.e.",
     .help = "Fluorinated Ethylene Propylene (FEP)"
             "|fr|Éthylène-propylène fluoré (FEP)"
             "|de|Fluoriertes Ethylen-Propylen (FEP)"
             "|kt|fultuka etirenn puropirenn (.b.FEP.e.)"},
    {.value = 28,
     .description = "316 Ti SST|fr|Inox 316Ti|de|Edelstahl 316Ti|kt|.b.316 Ti SST.e.",
     .help = "316Ti Stainless Steel"
             "|fr|Acier inoxydable 316Ti"
             "|de|Edelstahl 316Ti"
             "|kt|.b.316Ti.e. sutennresu kou"},
    {.value = 30,
     .description = "Hastelloy C276|fr|Hastelloy C276|de|Hastelloy C276|kt|.b.Hastelloy C276.e.",
     .help = "Hastelloy C276|fr|Hastelloy C276|de|Hastelloy C276|kt|.b.Hastelloy C276.e."},
    {.value = 31,
     .description = "Klinger C4401|fr|Klinger C4401|de|Klinger C4401|kt|.b.Klinger C4401.e.",
     .help = "Klinger C4401|fr|Klinger C4401|de|Klinger C4401|kt|.b.Klinger C4401.e."},
    {.value = 32,
     .description = "Thermotork|fr|Thermotork|de|Thermotork|kt|.b.Thermotork.e.",
     .help = "Thermotork|fr|Thermotork|de|Thermotork|kt|.b.Thermotork.e."},
    {.value = 33,
     .description = "Grafoil|fr|Grafoil|de|Grafoil|kt|.b.Grafoil.e.",
     .help = "Grafoil (flexible graphite)"
             "|fr|Grafoil (graphite souple)"
             "|de|Grafoil (flexibler Graphit)"
             "|kt|.b.Grafoil.e. (nyuunann kokuenn)"},
    {.value = 34,
     .description = "PTFE Coated 316L SST"
                    "|fr|PTFE sur inox 316L"
                    "|de|PTFE auf Edelstahl 316L"
                    "|kt|.b.PTFE.e. ko-to .b.316L SST.e.",
     .help = "PTFE Coated 316L Stainless Steel"
             "|fr|Acier inoxydable 316L revêtu de PTFE"
             "|de|Edelstahl 316L mit PTFE-Beschichtung"
             "|kt|.b.PTFE.e. ko-tinngu .b.316L.e. sutennresu kou"},
    {.value = 35,
     .description = "Gold Plated Hastelloy C276"
                    "|fr|Hastelloy C276 doré"
                    "|de|Hastelloy C276 vergoldet"
                    "|kt|kinnmeltuki .b.Hastelloy C276.e.",
     .help = "Gold Plated Hastelloy C276"
             "|fr|Hastelloy C276 doré"
             "|de|Hastelloy C276 vergoldet"
             "|kt|kinnmeltuki .b.Hastelloy C276.e."},
    {.value = 36,
     .description = "PTFE Glass|fr|PTFE verre|de|PTFE Glas|kt|.b.PTFE.e. garasu",
     .help = "Glass-filled PTFE"
             "|fr|PTFE chargé de verre"
             "|de|Glasgefülltes PTFE"
             "|kt|garasu zyuutenn .b.PTFE.e."},
    {.value = 37,
     .description = "PTFE Graphite|fr|PTFE graphite|de|PTFE Graphit|kt|.b.PTFE.e. kokuenn",
     .help = "Graphite-filled PTFE"
             "|fr|PTFE chargé de graphite"
             "|de|Graphitgefülltes PTFE"
             "|kt|kokuenn zyuutenn .b.PTFE.e."},
    {.value = 38,
     .description = "Aflas|fr|Aflas|de|Aflas|kt|.b.Aflas.e.",
     .help = "Aflas (fluoroelastomer)"
             "|fr|Aflas (élastomère fluoré)"
             "|de|Aflas (Fluorelastomer)"
             "|kt|.b.Aflas.e. (fultuso gomu)"},
    {.value = 234,
     .description = "PTFE Hastelloy|fr|PTFE Hastelloy|de|PTFE Hastelloy|kt|.b.PTFE Hastelloy.e.",
     .help = "PTFE Hastelloy|fr|PTFE Hastelloy|de|PTFE Hastelloy|kt|.b.PTFE Hastelloy.e."},
    {.value = 235,
     .description = "Stainless Steel CF-8M"
                    "|fr|Inox CF-8M"
                    "|de|Edelstahl CF-8M"
                    "|kt|.b.CF-8M.e. sutennresu kou",
     .help = "Stainless Steel CF-8M"
             "|fr|Acier inoxydable CF-8M"
             "|de|Edelstahl CF-8M"
             "|kt|.b.CF-8M.e. sutennresu kou"},
    {.value = 236,
     .description = "Hastelloy Nitrile SST"
                    "|fr|Hastelloy nitrile inox"
                    "|de|Hastelloy Nitril Edelstahl"
                    "|kt|.b.Hastelloy.e. nitoriru sutennresu",
     .help = "Hastelloy Nitrile Stainless Steel"
             "|fr|Hastelloy nitrile acier inoxydable"
             "|de|Hastelloy Nitril Edelstahl"
             "|kt|.b.Hastelloy.e. nitoriru sutennresu kou"},
    {.value = 237,
     .description = "Gold Plated SST"
                    "|fr|Inox doré"
                    "|de|Edelstahl vergoldet"
                    "|kt|kinnmeltuki sutennresu",
     .help = "Gold Plated Stainless Steel"
             "|fr|Acier inoxydable doré"
             "|de|Edelstahl vergoldet"
             "|kt|kinnmeltuki sutennresu kou"},
    {.value = 239,
     .description = "Monel-400|fr|Monel-400|de|Monel-400|kt|.b.Monel-400.e.",
     .help = "Monel 400 (nickel-copper alloy)"
             "|fr|Monel 400 (alliage nickel-cuivre)"
             "|de|Monel 400 (Nickel-Kupfer-Legierung)"
             "|kt|.b.Monel 400.e. (niltukeru dou goukinn)"},
    {.value = 250, .description = kNotUsed, .help = kNotUsedName},
    {.value = 251, .description = kNone, .help = kNoneName},
    {.value = 252, .description = kUnknown, .help = kUnknownName},
    {.value = 253, .description = kSpecial, .help = kSpecialName},
};

}  // namespace ktr::vars
