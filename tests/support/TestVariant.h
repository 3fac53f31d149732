#pragma once

#include <QString>
#include <QtGlobal>

// The variant of a test program that this run is (lumo_add_qtest's
// VARIANTS, given in LUMO_TEST_VARIANT): empty for the plain run, "openbox"
// for a run under that window manager, and so on. One executable serves all
// of its variants.
namespace TestVariant {

inline QString name()
{
    return qEnvironmentVariable("LUMO_TEST_VARIANT");
}

inline bool is(const char *variant)
{
    return name() == QLatin1String(variant);
}

} // namespace TestVariant
