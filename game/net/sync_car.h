#pragma once
// SyncCar: the networked behaviour on every vehicle entity ("Vehicle <netId>"). The vehicle is
// created on the server for a player's connection and spawned with that connection's authority:
// the creator's device drives it with the vehicle package and sends position and rotation; every
// other instance (the server and the other clients) switches the package off and follows the
// received values, smoothly when near and in view, by snapping otherwise (the server always snaps).
//
// Contract:
// - Synchronised variables, dirty bit = position in this order: SyncPosCar 1 (3 floats),
//   SyncSpeedCar 2 (float), SyncRotCar 4 (4 floats x y z w), SyncVehiclePlayer 8 (string).
//   Initial form: all four in order, no mask; delta: packed mask, then the set ones in order. In a
//   delta on clients bit 1 calls SyncPositionValues and bit 4 SyncRotationValues; 2 and 8 assign.
//   Deltas every 0.2 s on channel 0 (the library default of 0.1 s, doubled to halve the traffic).
// - Commands and remote calls: sync_car_ids.h. Position and rotation go on channel 1, the rest on
//   channel 0. Commands are accepted only from the connection with authority over the vehicle.
// - The server checks what the driving device sends: CmdGetInCar seats only the sender's own
//   player, living and within 10 m of an intact car (anything else is dropped with one log line);
//   NaN or infinite positions, speeds and rotations are dropped with one log line; a position
//   further than the vehicle can travel since the last one is logged and clamped to that distance.
// - The driven instance sends a position after 0.3 m of change and a rotation after 1 degree;
//   once neither changes any more it sends where the car rests three more times, 0.4 s apart (the
//   unreliable channel may lose any one message).
// - Roles are fixed at set-up, 0.5 s after start (CheckAuthority): driven (AuthorityObj) or not.
//   Not driven: the body collider goes on "RemoteVehicle", the package's components are destroyed,
//   the body stops falling (kinematic on the server), and a driver already seated is seated here
//   too (late joiners).
// - speedVehicle, speed, DirMoveCar and RotCar are measured every frame on clients.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/audio/audio_clip.h"
#include "engine/core/ref.h"
#include "engine/math/math.h"
#include "engine/net/net_behaviour.h"
#include "game/vehicles/vehicle_links.h"

namespace engine {
class Button;
class Camera;
class Collider;
class GameObject;
class Image;
class ParticleEffect;
class RigidBody;
class Text;
}  // namespace engine

namespace game {

class AxisCarController;
class SwitchingVP;
class SyncVehicleHP;
class VehicleInfo;

class SyncCar : public engine::net::NetworkBehaviour, public VehicleNetLink {
 public:
  static constexpr float kSetUpDelay = 0.5f;
  static constexpr float kResetButtonHidden = 5;
  static constexpr float kExitSide = 1.5f;
  // The server seats a player no further than this from the car (the character asks within 3 m).
  static constexpr float kMaxGetInDistance = 10;

  SyncCar();

  // --- synchronised state, in wire order ---
  engine::net::SyncVar<engine::Vec3> SyncPosCar{this, engine::Vec3(0)};
  engine::net::SyncVar<float> SyncSpeedCar{this, 0.0f};
  engine::net::SyncVar<engine::Quat> SyncRotCar{this, engine::kIdentity};
  engine::net::SyncVar<std::string> SyncVehiclePlayer{this, std::string()};

  // --- transmission (driven instance) ---
  engine::Vec3 lastPos{0};
  engine::Quat lastRot = engine::kIdentity;
  float thresholdPos = 0.3f;
  float thresholdRot = 1;
  // --- following (other instances) ---
  float closeEnough = 0.5f;
  std::vector<engine::Vec3> syncPosList;
  std::vector<float> syncPosSpeed;
  std::vector<engine::Quat> syncRotList;
  std::vector<float> syncSpeedRotList;
  float LerpRot = 0;
  bool TransformServer = false;  // snap mode
  float factorMove = 0.01f;
  float factorRot = 0.5f;
  // --- roles and condition ---
  bool AuthorityObj = false;
  bool VehicleDestroyed = false;
  // --- measured motion (clients) ---
  engine::Vec3 slideSpeed{0};
  engine::Vec3 LastPosSpeed{0};
  engine::Quat lestRot = engine::kIdentity;
  float speedVehicle = 0;
  float speed = 0;
  int32_t DirMoveCar = 1;
  int32_t RotCar = 0;
  // --- driving ---
  int32_t VehicleMaxHP = 0;
  float TimeHideButtonRestartCar = 0;
  engine::Ref<engine::GameObject> Wheels;
  engine::Ref<engine::Collider> myCol;
  std::string remoteLayerName = "RemoteVehicle";
  // The most the vehicle can travel per second (m/s), for the server's check of received
  // positions; the template sets it from the model's top speed.
  float maxTravelSpeed = 60;
  // Sounds taken from the package's sound controller at set-up.
  engine::AudioClipRef engineThrottle, skid;
  engine::Ref<engine::ParticleEffect> SmokeBlack;  // black smoke of a damaged car (template)

  // --- references ---
  engine::Ref<SyncVehicleHP> _SyncVehicleHP;
  engine::Ref<AxisCarController> _AxisCarController;
  engine::Ref<VehicleInfo> VehicleInfo_scr;
  engine::Ref<SwitchingVP> SwitchingVP_scr;
  engine::Ref<engine::RigidBody> myRigidbody;
  engine::Ref<engine::Camera> mainCamera;
  engine::Ref<engine::GameObject> driver;  // the seated driver's player object
  engine::Ref<engine::Image> VehicleHPFill;
  engine::Ref<engine::Text> TextVehicleSpeed;

  // --- VehicleNetLink ---
  void CallCmdGetInCar(const std::string& playerName) override;
  void CallCmdGetOffCar() override;
  void ResetVehicle() override;
  bool IsVehicleDestroyed() const override { return VehicleDestroyed; }

  // --- server handlers of commands, client handlers of remote calls ---
  void CmdProvidePositionToServer(engine::Vec3 pos, float speed);
  void CmdProvideRotationToServer(engine::Quat rot);
  void CmdGetInCar(std::string playerName);
  void CmdGetOffCar();
  void RpcGetInCar(std::string playerName);
  void RpcGetOffCar();

  // --- seating, on every instance ---
  void GetInCar(const std::string& playerName);
  void GetOffCar();

  // --- change notifications of SyncPosCar and SyncRotCar ---
  void SyncPositionValues(const engine::Vec3& pos);
  void SyncRotationValues(const engine::Quat& rot);

  // --- per frame ---
  void MeasureMotion();
  void TransmitTransform();
  void SpeedAndHpVehicle();
  void PutBackOnGround();
  void ChooseFollowMode();
  void OrdinaryTransform();
  void LerpingTransform();
  // The angle between two rotations exceeds the limit (degrees).
  static bool CheckThreshold(const engine::Quat& a, const engine::Quat& b, float limit);
  // Removes every other element from the front while i < size - 1, always keeping the newest.
  template <class A, class B>
  static void Thin(std::vector<A>& a, std::vector<B>& b) {
    for (size_t i = 0; i + 1 < a.size(); ++i) {
      a.erase(a.begin() + static_cast<std::ptrdiff_t>(i));
      b.erase(b.begin() + static_cast<std::ptrdiff_t>(i));
    }
  }

  static std::string EntityName(uint32_t netId);
  static void RegisterRemoteCalls();

  // The set-up has run (roles are fixed).
  bool SetUpDone() const { return setUpDone_; }

  void OnStartServer() override;
  void OnStartClient() override;
  void Awake() override;
  void Start() override;
  void Update() override;
  void OnDisable() override;
  void OnNetworkDestroy() override;

 private:
  engine::Routine CheckAuthority();
  void SetUpDriven();
  void SetUpNotDriven();
  // The local player's vehicle switch lets go of this car when it holds it.
  void ReleaseLocalDriver();
  void RegisterEntity();
  // The server's check of a received position: true to take it (possibly clamped into *pos).
  bool AcceptPosition(engine::Vec3* pos);
  bool registered_ = false;
  bool setUpDone_ = false;
  bool serverStarted_ = false;
  engine::Vec3 acceptedPos_{0};
  double acceptedAt_ = 0;
  double nextClampLog_ = 0;
  double nextBadPositionLog_ = 0, nextBadRotationLog_ = 0;
  void LogDropped(double& next, const std::string& what);
  // Resends of the resting place after the last threshold send (driven instance).
  static constexpr int kSettleResends = 3;
  static constexpr double kSettleInterval = 0.4;
  int settleResends_ = 0;
  double nextSettleResend_ = 0;
};

}  // namespace game
