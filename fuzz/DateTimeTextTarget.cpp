// SPDX-FileCopyrightText: the Zelvane authors
// SPDX-License-Identifier: GPL-3.0-or-later

#include "common/AppError.h"
#include "common/DateTimeText.h"
#include "fuzz/FuzzTargets.h"

#include <memory>
#include <vector>

namespace {

/// Locales whose formats differ in what the reader must handle: day-month-year and
/// month-day-year orders, month names, 12-hour clocks with the day period after or before the
/// hour, other digits (Arabic-Indic, Bengali, Devanagari, Persian, Burmese) and non-Latin
/// separators.
const char* const kLocales[] = { "C", "en_US", "de_DE", "en_GB", "fr_FR", "sq_AL", "as_IN", "ar_EG",
    "ko_KR", "ja_JP", "zh_CN", "fa_IR", "hi_IN", "my_MM", "th_TH", "ru_RU" };
constexpr std::size_t kLocaleCount = sizeof(kLocales) / sizeof(kLocales[0]);

/// Every locale Qt knows, for the inputs that ask for any.
const QList<QLocale>& allLocales()
{
    static const QList<QLocale> locales
        = QLocale::matchingLocales(QLocale::AnyLanguage, QLocale::AnyScript, QLocale::AnyTerritory);
    return locales;
}

/// The reader of locale, made the first time it is asked for and kept in slot.
const DateTimeTextCodec& keptCodec(std::unique_ptr<DateTimeTextCodec>& slot, const QLocale& locale)
{
    if (!slot)
        slot = std::make_unique<DateTimeTextCodec>(locale);
    return *slot;
}

QString textOf(const std::uint8_t* data, std::size_t size, bool utf16)
{
    if (!utf16)
        return QString::fromUtf8(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    // Any UTF-16, unpaired surrogates included, as a file decoded elsewhere might hold.
    QString text;
    for (std::size_t i = 0; i + 1 < size; i += 2)
        text += QChar(static_cast<char16_t>(data[i] | data[i + 1] << 8));
    return text;
}

} // namespace

void FuzzTargets::DateTimeTextInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
        return;
    // Bit 6 of the first byte: any locale, by the two bytes after it; else one of the list.
    const bool any = data[0] & 0x40;
    if (any && size < 3)
        return;
    const std::size_t localeIndex = any
        ? (data[1] | data[2] << 8) % static_cast<std::size_t>(allLocales().size())
        : (data[0] & 0x3f) % kLocaleCount;
    const QLocale locale
        = any ? allLocales().at(localeIndex) : QLocale(QString::fromLatin1(kLocales[localeIndex]));
    // One reader for each locale of the list and each of any, made on first use.
    static std::vector<std::unique_ptr<DateTimeTextCodec>> listedCodecs(kLocaleCount);
    static std::vector<std::unique_ptr<DateTimeTextCodec>> anyCodecs(allLocales().size());
    const DateTimeTextCodec& reader
        = keptCodec((any ? anyCodecs : listedCodecs)[localeIndex], locale);
    const std::size_t skip = any ? 3 : 1;
    const QString text = textOf(data + skip, size - skip, data[0] & 0x80);

    TDateTime value = 0;
    try {
        value = reader.fromText(text);
    } catch (const AppError& error) {
        if (error.message()
            != QStringLiteral("'%1' is not a valid date and time").arg(QuotedInError(text)))
            FuzzFailure(QStringLiteral("unexpected error: %1").arg(error.message()));
        return;
    }

    // What was read is whole seconds, is written as text that reads back to the same value, and
    // that text is written again unchanged.
    if (TimeOf(value).msec() != 0)
        FuzzFailure(QStringLiteral("a fraction of a second was read"));
    const QString written = reader.toText(value);
    try {
        const TDateTime again = reader.fromText(written);
        if (again != value)
            FuzzFailure(QStringLiteral("'%1' reads back as another value").arg(written));
        if (reader.toText(again) != written)
            FuzzFailure(QStringLiteral("'%1' is written differently").arg(written));
    } catch (const AppError& error) {
        FuzzFailure(QStringLiteral("%1 (locale %2) cannot read back its own text: %3")
                        .arg(text, locale.name(), error.message()));
    }
    // The one-call form agrees with the codec.
    if (TextToDateTime(written, locale) != value)
        FuzzFailure(QStringLiteral("TextToDateTime disagrees with its codec"));
}
