/*
 * Keeps the main canvas and the front canvas opposite to each other and picks which fleet list the
 * front one carries. ShowMyCars and ShowWashes both go through FrontCanvasUp, hide the other list,
 * then show their own and start its load. QuitFrontCanvas undoes FrontCanvasUp but leaves the
 * lists' own shown state alone. The lists, the camera controller and the canvases are each checked
 * for null, so a scene lacking one still switches the rest.
 */
#include "fleet/convasswitcher.h"

#include "fleet/carstock.h"
#include "fleet/washhistory.h"
#include "platform/scene_object.h"
#include "shell/cameracode.h"

namespace zw {

convasswitcher* convasswitcher::myself = nullptr;

const FieldTable& convasswitcher::StaticFields() {
  static const FieldTable table =
      FieldTable().Add("canvas", &convasswitcher::canvas).Add("canvasfront", &convasswitcher::canvasfront);
  return table;
}

const HandlerTable& convasswitcher::StaticHandlers() {
  static const HandlerTable table = HandlerTable()
                                        .Add("ShowMyCars", &convasswitcher::ShowMyCars)
                                        .Add("ShowWashes", &convasswitcher::ShowWashes)
                                        .Add("QuitFrontCanvas", &convasswitcher::QuitFrontCanvas);
  return table;
}

void convasswitcher::Created() {
  myself = this;
  // Only the front canvas is switched off here; the main one keeps the state the scene gave it.
  if (canvasfront) canvasfront->canvas_enabled = false;
}

void convasswitcher::Destroyed() {
  if (myself == this) myself = nullptr;
}

// The counterpart of QuitFrontCanvas: whatever is stopped or disabled here must be resumed there.
void convasswitcher::FrontCanvasUp() {
  cameracode* controller = cameracode::myself;
  if (controller && controller->webcamTexture) controller->webcamTexture->Stop();
  if (canvas) canvas->canvas_enabled = false;
  if (canvasfront) canvasfront->canvas_enabled = true;
}

void convasswitcher::ShowMyCars() {
  FrontCanvasUp();
  if (washhistory::myself) washhistory::myself->object().SetShown(false);
  if (carstock::myself) {
    // Shown before loading, so that the reopening has emptied the filter by the time the rows are
    // rebuilt.
    carstock::myself->object().SetShown(true);
    carstock::myself->GetLastCars();
  }
}

void convasswitcher::ShowWashes() {
  FrontCanvasUp();
  if (carstock::myself) carstock::myself->object().SetShown(false);
  if (washhistory::myself) {
    washhistory::myself->object().SetShown(true);
    washhistory::myself->GetLastServices();
  }
}

void convasswitcher::QuitFrontCanvas() {
  cameracode* controller = cameracode::myself;
  if (controller && controller->webcamTexture) controller->webcamTexture->Play();
  if (canvas) canvas->canvas_enabled = true;
  if (canvasfront) canvasfront->canvas_enabled = false;
}

}  // namespace zw
