#pragma once

#include <QString>

// Where helper keeps its settings, "helper.ini", and the groups of the file:
// its options and its global hot keys. helper reads and writes the file;
// kvshot reads helper's hot keys from it, to leave them to helper.
class HelperIni
{
public:
    static constexpr const char *optionsGroup = "HelperSettings";
    static constexpr const char *hotKeysGroup = "shortCut";

    // The user's documents folder + "/helper/helper.ini".
    static QString path();
};
