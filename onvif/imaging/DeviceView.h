// SPDX-License-Identifier: Apache-2.0
// What one source offers, read once per request: its dynamic style's items for the keys the
// Imaging service uses (ranges and menus, as the host's UI gets them) and their current values.
#pragma once

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "ImagingMap.h"

class ISensorController;

namespace luxtune::onvif::imaging {

/// A style element of one key: its range, or its menu (value and label of each entry).
struct StyleItem {
    bool hasRange = false;
    int min = 0;
    int max = 0;
    std::vector<std::pair<int, std::string>> options;

    bool offers(int value) const;
};

class DeviceView {
  public:
    /// Reads the style and the current values of `controller` (through its public calls).
    static DeviceView read(ISensorController& controller);
    /// The same from a style text and a value reader, for a view without a controller.
    template <typename Reader>
    static DeviceView from(const std::string& style, Reader&& readValue) {
        DeviceView view;
        view.parseStyle(style);
        for (const auto& entry : view.m_items) {
            int value = 0;
            if (readValue(entry.first, value)) view.m_values[entry.first] = value;
        }
        return view;
    }

    const StyleItem* item(u32 key) const;
    bool current(u32 key, int& value) const;
    /// Whether the source has the field: a style item the conversion can use and a value.
    bool has(const Field& field) const;
    /// The focus motor's range, when the source has a lens to move.
    const StyleItem* focusMotor() const;

  private:
    void parseStyle(const std::string& style);

    std::map<u32, StyleItem> m_items;
    std::map<u32, int> m_values;
};

}  // namespace luxtune::onvif::imaging
