#pragma once
// The question record that owners of properties answer about a property: how editors and
// remote control present it, whether it may be keyframed or exposed. The asker fills the
// kind and the property; every other field keeps its initial value unless an answer to the
// matching kind overwrites it.

#include "Core/Math/Vector.h"
#include "Core/System/DynamicArray.h"
#include "FXBase/Property/PropertyOption.h"

#include <cstdint>
#include <string>

namespace Orvane::FXBase {

class Property;

// Question kinds (m_infoType).
enum PropertyInfoType : int32_t {
    kInfoChannelNames = 1,
    kInfoOptions = 2,
    kInfoAnimatable = 3,
    kInfoWidget = 4,
    kInfoYesNo5 = 5,
    kInfoRange = 6,
    kInfoResourceTypes = 7,
    kInfoChannelColours = 8,
    kInfoStep = 9,
    kInfoCoefficientCurve = 11,
    kInfoEnabled = 12,
    kInfoShowsLiveValue = 13,
    kInfoVisible = 14,
    kInfoExposable = 15,
    kInfoGraphValues = 16,
    kInfoIsRotation = 17,
    kInfoYesNo18 = 18,
    kInfoYesNo19 = 19,
    kInfoYesNo20 = 20,
    kInfoElementCount = 21,
};

// Widget codes (answers to kind 4).
enum PropertyWidget : int32_t {
    kWidgetColourPicker = 1,
    kWidgetDropDown = 3,
    kWidgetNumber = 4,
    kWidgetText = 5,
    kWidgetCheckBox = 7,
    kWidgetPushButton = 8,
    kWidgetTime = 9,
    kWidgetWaveform = 10,
    kWidgetEqualiser = 11,
    kWidgetCurve = 12,
    kWidgetGradient = 13,
    kWidgetExposableTransform = 14,
    kWidgetExposableCamera = 15,
    kWidgetDivider = 16,
    kWidgetCoefficientCurve = 17,
    kWidgetPositionRotationScale = 19,
    kWidgetPositionQuaternionScale = 20,
    kWidgetMatrix = 21,
};

class PropertyInfoRequest {
public:
    PropertyInfoRequest() = default;
    PropertyInfoRequest(int32_t infoType, Property* property) : m_infoType(infoType), m_property(property) {}

    PropertyInfoRequest(const PropertyInfoRequest&) = delete;
    PropertyInfoRequest& operator=(const PropertyInfoRequest&) = delete;

    int32_t m_infoType = 0;
    Property* m_property = nullptr;
    Core::DynamicArray<const char*> m_resourceClassIds; // class-id texts, not owned
    Core::DynamicArray<std::string> m_channelNames;
    PropertyOptionList m_options;
    bool m_animatable = false;
    bool m_isRotation = false;
    int32_t m_widget = 0;
    float m_rangeMin = 1.17549435e-38f; // the smallest normal float
    float m_rangeMax = 3.40282347e+38f; // the largest float
    float m_step = 1.0f;
    Core::DynamicArray<Core::Vector4> m_channelColours; // RGBA
    // Samples of a preview graph. Nothing in the player asks for them; the answering node
    // decides their layout.
    Core::DynamicArray<float> m_graphValues;
    bool m_isCoefficientCurve = false;
    bool m_enabled = true;
    bool m_showsLiveValue = false;
    bool m_visible = true;
    bool m_exposable = true;
    int32_t m_elementCount = 0;
};

} // namespace Orvane::FXBase
