// The one colour rule of every map painter: countries 0-7 are drawn in
// their own colour band; anything else (the civil side 8, no country,
// the grey values) in the grey ninth band.
#pragma once

inline constexpr int kCountryBands = 8;
inline constexpr int kGreyBand = 8;
inline constexpr int kColourBands = 9;

inline bool isCountrySide(int country)
{
    return country >= 0 && country < kCountryBands;
}

// List codes 100-107 (the reserve lists) are their countries.
inline int colourBand(int country)
{
    if (country >= 100) country -= 100;
    return isCountrySide(country) ? country : kGreyBand;
}

// Side colour index of the labels: 1-8 the countries, 0 grey.
inline int sideColourIndex(int country)
{
    return isCountrySide(country) ? country + 1 : 0;
}
