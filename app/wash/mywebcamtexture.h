// A self-contained camera picture: a capture of its own (not the
// controller's), shown on the picture surface of the object it is attached
// to. The shipped screen attaches it nowhere; a second capture of the same
// device may not be available on every platform.
#pragma once

#include <memory>
#include <vector>

#include "foundation/texture.h"
#include "platform/camera.h"
#include "platform/component_registry.h"
#include "platform/task.h"

namespace zw {

class mywebcamtexture : public Component {
  ZW_COMPONENT("mywebcamtexture")

 public:
  void Created() override;
  void Update() override;
  void Destroyed() override;
  // Creates a capture when there is none.
  void WebCamInitialize();
  // Replaces the capture by a new one on the picture surface and plays it.
  void WebCamStart();
  Task<> StartWhenReady();

  std::unique_ptr<CameraCapture> webcamTexture;
  std::vector<CameraDevice> devices;
  CameraDevice selected;

 private:
  void CreateCapture();
  Texture picture_;
  std::uint64_t picture_frame_ = 0;
};

}  // namespace zw
