#include "czechcollation.h"

#include <sqlite3.h>
#include <unicode/ucol.h>
#include <unicode/uloc.h>

#include <cstdio>
#include <memory>

namespace {

struct CollatorClose {
    void operator()(UCollator *c) const { ucol_close(c); }
};
using Collator = std::unique_ptr<UCollator, CollatorClose>;

// A collator of the locale at the given strength. A collator is used by one thread at a time,
// so every thread gets its own.
Collator openCollator(UColAttributeValue strength)
{
    UErrorCode status = U_ZERO_ERROR;
    char locale[ULOC_FULLNAME_CAPACITY] = {};
    uloc_forLanguageTag("cs-CZ-u-ks-level2", locale, sizeof locale, nullptr, &status);
    if (U_FAILURE(status)) {
        status = U_ZERO_ERROR;
        std::snprintf(locale, sizeof locale, "cs_CZ");
    }
    Collator c(ucol_open(locale, &status));
    if (!c || U_FAILURE(status)) {
        // Without ICU's data for Czech the root order is still better than none.
        status = U_ZERO_ERROR;
        c.reset(ucol_open("", &status));
    }
    ucol_setStrength(c.get(), strength);
    return c;
}

UCollator *collator(UColAttributeValue strength)
{
    thread_local Collator secondary = openCollator(UCOL_SECONDARY);
    thread_local Collator primary = openCollator(UCOL_PRIMARY);
    return strength == UCOL_PRIMARY ? primary.get() : secondary.get();
}

int sign(UCollationResult r)
{
    return r == UCOL_LESS ? -1 : r == UCOL_GREATER ? 1 : 0;
}

int compareAt(UColAttributeValue strength, QStringView a, QStringView b)
{
    return sign(ucol_strcoll(collator(strength), reinterpret_cast<const UChar *>(a.utf16()), int32_t(a.size()),
                             reinterpret_cast<const UChar *>(b.utf16()), int32_t(b.size())));
}

// The texts as the table files keep them (UTF-8), compared without converting them first.
int collate(void *, int lenA, const void *a, int lenB, const void *b)
{
    UErrorCode status = U_ZERO_ERROR;
    const UCollationResult r = ucol_strcollUTF8(collator(UCOL_SECONDARY), static_cast<const char *>(a), lenA,
                                                static_cast<const char *>(b), lenB, &status);
    return U_SUCCESS(status) ? sign(r) : 0;
}

} // namespace

namespace CzechCollation {

int compare(QStringView a, QStringView b)
{
    return compareAt(UCOL_SECONDARY, a, b);
}

bool atOrAfter(QStringView text, QStringView prefix)
{
    return compareAt(UCOL_PRIMARY, text, prefix) >= 0;
}

bool install(sqlite3 *db)
{
    return sqlite3_create_collation(db, name, SQLITE_UTF8, nullptr, collate) == SQLITE_OK;
}

} // namespace CzechCollation
