#pragma once

#include "MKMapView.h"

#include <memory>
#include <string>

class CallOutAnnotationView;

class CallOutAnnotationViewDelegate {
public:
    virtual ~CallOutAnnotationViewDelegate() = default;
    // The bubble was tapped.
    virtual void didSelectAnnotationView(CallOutAnnotationView& view) = 0;
};

// The callout map's bubble: a white rounded box, 240 by 80 with its pointer,
// standing 55 points above its anchor, holding the content the map's
// delegate supplies in `contentView` (240 by 65). A tap anywhere on it tells
// the delegate.
class CallOutAnnotationView : public platform::MKAnnotationView {
public:
    static constexpr double kWidth = 240;
    static constexpr double kHeight = 80;
    static constexpr double kContentHeight = 65;
    // The pointer's height and half its base; the box's corner radius.
    static constexpr double kArrowHeight = 15;
    static constexpr double kCornerRadius = 6;

    static std::shared_ptr<CallOutAnnotationView> initWithAnnotation(
        std::shared_ptr<platform::MKAnnotation> annotation, std::string reuseIdentifier,
        std::weak_ptr<CallOutAnnotationViewDelegate> delegate);
    std::string className() const override { return "CallOutAnnotationView"; }

    std::shared_ptr<platform::View> contentView;
    // Held weakly: the delegate is the map view that holds this bubble.
    std::weak_ptr<CallOutAnnotationViewDelegate> delegate;

    void tapAction();
    // The bubble's outline within `rect`, as the current path.
    void getDrawPath(platform::Canvas& canvas, const platform::Rect& rect) const;
    void draw(platform::Canvas& canvas, const platform::Rect& bounds) override;

    CallOutAnnotationView(std::shared_ptr<platform::MKAnnotation> annotation, std::string reuseIdentifier);
};
