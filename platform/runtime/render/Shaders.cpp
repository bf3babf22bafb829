/*
 * Holds the GLSL text of the scene's programs and joins it into vertex and fragment pairs. A
 * fragment body calls helpers that it does not define, so the builders put the shared text in
 * front: tone curve and fog for a body that writes colour, and the lamp code as well for a body
 * lit by lamps. What comes out still has no version line and uses MAX_LIGHTS undefined, so
 * Preamble's text must go ahead of it before compiling. Each colour pass encodes its own output,
 * so blended passes mix display values, not linear light.
 */
#include "platform/runtime/render/Shaders.h"

#include <string>

#include "platform/runtime/render/PostProcess.h"

namespace rt::shaders {
namespace {

// Output encoding shared by every program that writes colour: a filmic tone curve
// (a fit of the ACES curve) that lifts the middle tones and rolls bright lights and
// emission off instead of clipping them, then gamma, then a
// little noise so that sky gradients do not band.
const char* kEncode = R"(
vec3 Encode(vec3 linearColor) {
    vec3 x = max(linearColor, vec3(0.0));
    vec3 filmic = clamp((x * (2.51 * x + 0.03)) / (x * (2.43 * x + 0.59) + 0.14), 0.0, 1.0);
    // The curve's toe would crush night scenes: the darkest tones stay as they are.
    vec3 c = mix(x, filmic, smoothstep(0.0, 0.25, x));
    float noise = fract(52.9829189 * fract(dot(gl_FragCoord.xy, vec2(0.06711056, 0.00583715))));
    return pow(c, vec3(1.0 / 2.2)) + (noise - 0.5) / 255.0;
}
float FogAmount(float distance, vec2 range) {
    return clamp((distance - range.x) / max(range.y - range.x, 0.001), 0.0, 1.0);
}
)";

// The model matrix fills attribute locations 2 to 5, one per column, which is why iColor starts at
// 6. The spare fourth components carry other values: texture scale in iColor, smoothness in
// iEmission, fade in iRim. Normals go through the inverse transpose so that they stay
// perpendicular under uneven scaling; this needs a matrix that can be inverted. Texture positions
// are multiplied by the length of each column: a corner at 0.5 on an axis scaled by 4 gets 2
// metres. The shadow lookup is moved along the normal so that a surface does not shade itself.
const char* kLitVertex = R"(
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in mat4 iModel;
layout(location = 6) in vec4 iColor;
layout(location = 7) in vec4 iEmission;
layout(location = 8) in vec4 iRim;

uniform mat4 uViewProjection;
uniform mat4 uLightViewProjection;
uniform float uShadowNormalOffset;

out vec3 vWorldPosition;
out vec3 vNormal;
out vec3 vColor;
out vec3 vEmission;
flat out vec3 vRim;
flat out float vFade;
flat out float vTextureScale;
flat out float vSmoothness;
out vec3 vTexPosition;
out vec3 vTexNormal;
out vec4 vShadowPosition;

void main() {
    vec4 world = iModel * vec4(aPosition, 1.0);
    mat3 linearPart = mat3(iModel);
    vec3 normal = normalize(transpose(inverse(linearPart)) * aNormal);
    vec3 scale = vec3(length(linearPart[0]), length(linearPart[1]), length(linearPart[2]));
    vWorldPosition = world.xyz;
    vNormal = normal;
    vColor = iColor.rgb;
    vEmission = iEmission.rgb;
    vRim = iRim.rgb;
    vFade = iRim.a;
    vTextureScale = iColor.a;
    vSmoothness = iEmission.a;
    // Texture coordinates in metres along the mesh's own axes, so that patterns keep
    // their size however a part is scaled and stay put while it moves.
    vTexPosition = aPosition * scale;
    vTexNormal = aNormal;
    vShadowPosition = uLightViewProjection * vec4(world.xyz + normal * uShadowNormalOffset, 1.0);
    gl_Position = uViewProjection * world;
}
)";

// Fade works by threshold: Dither gives 0.03125 to 0.96875, so a fade of 0.5 drops 8 of every 16
// pixels, 1 drops them all, and 0 skips the test. Texture axes follow the largest component of the
// mesh's own normal, so a face turned mostly along y uses x and z. Points outside the shadow map
// count as lit. Occlusion darkens only the ambient part and takes the ground to be at world height
// 0: with uOcclusion 1, a wall's foot keeps half its ambient. The step on ndl stops highlights on
// faces turned away from a light.
const char* kLitFragment = R"(
in vec3 vWorldPosition;
in vec3 vNormal;
in vec3 vColor;
in vec3 vEmission;
flat in vec3 vRim;
flat in float vFade;
flat in float vTextureScale;
flat in float vSmoothness;
in vec3 vTexPosition;
in vec3 vTexNormal;
in vec4 vShadowPosition;

layout(location = 0) out vec4 fragColor;

// A 4 x 4 ordered dither: a part fading out drops a growing share of its pixels,
// which needs no sorting and keeps the depth buffer right.
float Dither() {
    ivec2 p = ivec2(gl_FragCoord.xy) & 3;
    int i = p.x + p.y * 4;
    int bayer[16] = int[16](0, 8, 2, 10, 12, 4, 14, 6, 3, 11, 1, 9, 15, 7, 13, 5);
    return (float(bayer[i]) + 0.5) / 16.0;
}

uniform vec3 uCameraPosition;
uniform vec3 uAmbientSky;
uniform vec3 uAmbientGround;
uniform int uSun;
uniform vec3 uToSun;
uniform vec3 uSunColor;
uniform int uShadows;
uniform highp sampler2DShadow uShadowMap;
uniform float uShadowTexel;
uniform float uShadowDistance;
uniform int uFog;
uniform vec3 uFogColor;
uniform vec2 uFogRange;
uniform int uTextured;
uniform sampler2D uTexture;
uniform float uOcclusion;  // strength of the ambient occlusion, 0..1

float SunShadow(float cameraDistance) {
    vec3 p = vShadowPosition.xyz / vShadowPosition.w * 0.5 + 0.5;
    if (p.x <= 0.0 || p.x >= 1.0 || p.y <= 0.0 || p.y >= 1.0 || p.z >= 1.0) return 1.0;
    float lit = 0.0;
    lit += texture(uShadowMap, vec3(p.xy + vec2(-uShadowTexel, -uShadowTexel), p.z));
    lit += texture(uShadowMap, vec3(p.xy + vec2(uShadowTexel, -uShadowTexel), p.z));
    lit += texture(uShadowMap, vec3(p.xy + vec2(-uShadowTexel, uShadowTexel), p.z));
    lit += texture(uShadowMap, vec3(p.xy + vec2(uShadowTexel, uShadowTexel), p.z));
    // Fade out towards the end of the shadow distance instead of ending in a line.
    return mix(lit * 0.25, 1.0, smoothstep(uShadowDistance * 0.8, uShadowDistance, cameraDistance));
}

void main() {
    if (vFade > 0.0 && Dither() < vFade) discard;
    vec3 n = normalize(vNormal);
    if (!gl_FrontFacing) n = -n;
    vec3 toCamera = uCameraPosition - vWorldPosition;
    float cameraDistance = length(toCamera);
    vec3 v = toCamera / max(cameraDistance, 0.0001);

    vec3 albedo = vColor;
    float wet = 0.0;  // texture alpha is dryness: puddles
    if (uTextured != 0) {
        vec3 a = abs(vTexNormal);
        vec2 uv = a.x > a.y && a.x > a.z ? vTexPosition.zy : (a.y > a.z ? vTexPosition.xz : vTexPosition.xy);
        vec4 texel = texture(uTexture, uv * vTextureScale);
        albedo *= texel.rgb;
        wet = 1.0 - texel.a;
    }

    // Wet ground throws back broad glints of the lamps and a sheen of the sky.
    float shininess = mix(mix(8.0, 96.0, vSmoothness), 40.0, wet);
    float specularStrength = mix(vSmoothness * vSmoothness * 0.6, 1.4, wet);
    // Hemisphere ambient, darkened where little of the sky reaches: cheap ambient
    // occlusion that needs no extra pass. Sides and undersides close to the ground
    // (where a wheel, a wall or a leg meets it) and faces that look down get less.
    float nearGround = 1.0 - smoothstep(0.0, 0.9, vWorldPosition.y);
    float sideways = 1.0 - clamp(n.y, 0.0, 1.0);
    float occlusion = 1.0 - uOcclusion * (0.5 * nearGround * sideways + 0.3 * clamp(-n.y, 0.0, 1.0));
    vec3 diffuse = mix(uAmbientGround, uAmbientSky, n.y * 0.5 + 0.5) * occlusion;
    vec3 specular = vec3(0.0);

    if (uSun != 0) {
        float ndl = max(dot(n, uToSun), 0.0);
        float shadow = (uShadows != 0 && ndl > 0.0) ? SunShadow(cameraDistance) : 1.0;
        diffuse += uSunColor * ndl * shadow;
        vec3 h = normalize(uToSun + v);
        specular += uSunColor * pow(max(dot(n, h), 0.0), shininess) * specularStrength * shadow * step(0.0001, ndl);
    }

    for (int i = 0; i < uLightCount; ++i) {
        vec3 l;
        vec3 radiance = LampLight(i, vWorldPosition, l);
        float ndl = max(dot(n, l), 0.0);
        diffuse += radiance * ndl;
        vec3 h = normalize(l + v);
        specular += radiance * pow(max(dot(n, h), 0.0), shininess) * specularStrength * step(0.0001, ndl);
    }

    float fresnel = 0.05 + 0.95 * pow(1.0 - max(dot(n, v), 0.0), 5.0);
    specular += wet * fresnel * uAmbientSky * 0.5;
    vec3 color = albedo * diffuse + specular + vEmission;
    // The rim light: an edge of light round the silhouette, so a dark shape stays
    // readable against a dark crowd. Only faces near the
    // edge get it: the faces turned to the camera keep their own colour by day.
    color += vRim * pow(1.0 - max(dot(n, v), 0.0), 4.0);
    float fog = uFog != 0 ? FogAmount(cameraDistance, uFogRange) : 0.0;
    color = mix(color, uFogColor, fog);
    // Alpha carries the bloom mask: how much of the pixel glows by itself.
    float glow = clamp(max(vEmission.r, max(vEmission.g, vEmission.b)), 0.0, 1.0) * (1.0 - fog);
    fragColor = vec4(Encode(color), glow);
}
)";

// Position and model matrix sit at the same locations as in the lit program, so one buffer layout
// can feed both. The lit pass compares its depths with those written here, so both must get the
// same uLightViewProjection. The normal offset belongs to the lookup alone and is left out here.
const char* kShadowVertex = R"(
layout(location = 0) in vec3 aPosition;
layout(location = 2) in mat4 iModel;
uniform mat4 uLightViewProjection;
void main() {
    gl_Position = uLightViewProjection * (iModel * vec4(aPosition, 1.0));
}
)";

// The body is empty because the depth is written without it and there is no colour to output. Fade
// is not read in this pass, so a part that is dithering out still casts a whole shadow for as long
// as it is drawn here.
const char* kShadowFragment = R"(
void main() {}
)";

// Needs a draw of three vertices and no attributes. Vertex numbers 0, 1 and 2 give (-1,-1), (3,-1)
// and (-1,3), a triangle whose overhang is clipped away. Its depth of 0.0 lies in the middle of
// the clip range, not at the far plane, so draw order and depth state have to keep the sky behind
// the meshes.
const char* kSkyVertex = R"(
out vec2 vNdc;
void main() {
    // One triangle that covers the screen, from the vertex number alone.
    vec2 p = vec2(float((gl_VertexID << 1) & 2), float(gl_VertexID & 2)) * 2.0 - 1.0;
    vNdc = p;
    gl_Position = vec4(p, 0.0, 1.0);
}
)";

// Each pixel is taken back to a point on the far plane, and the view direction runs from the
// camera to it; the divide by w undoes the perspective. Below the horizon the colour changes
// faster than above: at a direction height of -0.0625 it is halfway to the ground colour, and from
// -0.25 down it is all ground. The sun is a tight disc (power 900) inside a wide faint glow (power
// 12), and both need uToSun to have length 1.
const char* kSkyFragment = R"(
in vec2 vNdc;
layout(location = 0) out vec4 fragColor;
uniform mat4 uInverseViewProjection;
uniform vec3 uCameraPosition;
uniform vec3 uSkyColor;
uniform vec3 uHorizonColor;
uniform vec3 uGroundColor;
uniform int uSun;
uniform vec3 uToSun;
uniform vec3 uSunColor;
void main() {
    vec4 farPoint = uInverseViewProjection * vec4(vNdc, 1.0, 1.0);
    vec3 dir = normalize(farPoint.xyz / farPoint.w - uCameraPosition);
    float h = dir.y;
    vec3 color = h >= 0.0 ? mix(uHorizonColor, uSkyColor, pow(clamp(h, 0.0, 1.0), 0.6))
                          : mix(uHorizonColor, uGroundColor, pow(clamp(-h * 4.0, 0.0, 1.0), 0.5));
    if (uSun != 0) {
        float s = max(dot(dir, uToSun), 0.0);
        color += uSunColor * (pow(s, 900.0) * 3.0 + pow(s, 12.0) * 0.12);
    }
    fragColor = vec4(Encode(color), 0.0);  // the sky does not bloom
}
)";

// The size floor keeps the total light about the same: a particle with half size 0.01 where the
// floor is 0.04 is drawn with 16 times the area at 1/16 of its alpha. A streak lengthens with its
// speed across the view: stretch 0.1 at speed 10 doubles the long side and leaves the width alone.
// Motion straight towards the camera has no direction on screen, so the particle stays an
// unstretched quad instead of dividing by zero.
const char* kParticleVertex = R"(
layout(location = 0) in vec2 aCorner;
layout(location = 1) in vec4 iPositionSize;
layout(location = 2) in vec4 iColor;
layout(location = 3) in vec4 iVelocityStretch;

uniform mat4 uViewProjection;
uniform vec3 uCameraRight;
uniform vec3 uCameraUp;
uniform vec3 uCameraPosition;
uniform float uPixelAngle;  // radians per pixel of the target's height

out vec2 vCorner;
out vec4 vColor;
out float vDistance;

void main() {
    // Particles smaller than about two pixels grow to that size and fade in step, so
    // that distant sparks shimmer less and do not vanish.
    float halfSize = iPositionSize.w * 0.5;
    float smallest = length(iPositionSize.xyz - uCameraPosition) * uPixelAngle;
    float fade = 1.0;
    if (halfSize < smallest) {
        fade = (halfSize * halfSize) / (smallest * smallest);
        halfSize = smallest;
    }
    vec3 along = uCameraRight;
    vec3 across = uCameraUp;
    float length0 = halfSize;
    if (iVelocityStretch.w > 0.0) {
        // Streaks: the long side follows the velocity as seen on screen.
        vec2 onScreen = vec2(dot(iVelocityStretch.xyz, uCameraRight), dot(iVelocityStretch.xyz, uCameraUp));
        float speed = length(onScreen);
        if (speed > 0.0001) {
            vec2 axis = onScreen / speed;
            along = uCameraRight * axis.x + uCameraUp * axis.y;
            across = uCameraUp * axis.x - uCameraRight * axis.y;
            length0 = halfSize * (1.0 + iVelocityStretch.w * speed);
        }
    }
    vec3 world = iPositionSize.xyz + along * aCorner.x * length0 + across * aCorner.y * halfSize;
    vCorner = aCorner;
    vColor = vec4(iColor.rgb, iColor.a * fade);
    vDistance = length(world - uCameraPosition);
    gl_Position = uViewProjection * vec4(world, 1.0);
}
)";

// The quad becomes a soft disc: full strength out to 0.35 of the radius, half at 0.675, nothing
// from 1 on, so its corners are discarded. Fog treats the two blend modes differently. An additive
// particle loses alpha, because adding the fog colour to the picture would make distant sparks
// brighten the fog; the others shift towards the fog colour.
const char* kParticleFragment = R"(
in vec2 vCorner;
in vec4 vColor;
in float vDistance;
layout(location = 0) out vec4 fragColor;
uniform int uAdditive;
uniform int uFog;
uniform vec3 uFogColor;
uniform vec2 uFogRange;
void main() {
    float r = length(vCorner);
    float alpha = vColor.a * (1.0 - smoothstep(0.35, 1.0, r));
    if (alpha <= 0.002) discard;
    vec3 color = vColor.rgb;
    if (uFog != 0) {
        float f = FogAmount(vDistance, uFogRange);
        if (uAdditive != 0) alpha *= 1.0 - f;
        else color = mix(color, uFogColor, f);
    }
    fragColor = vec4(Encode(color), alpha);
}
)";

// The quad lies flat at the height it is given. At yaw 0 its width runs along +x and its length
// along +z; a quarter turn points the length along +x. vAlong runs in metres from the middle, -2
// to 2 on a decal 4 metres long, so that tread blocks keep their size on strips of different
// length. The shape number arrives as a float, and adding 0.5 before the cut to int guards against
// a value such as 1.9999.
const char* kDecalVertex = R"(
layout(location = 0) in vec2 aCorner;
layout(location = 1) in vec4 iPositionYaw;
layout(location = 2) in vec4 iSizeShape;
layout(location = 3) in vec4 iColor;

uniform mat4 uViewProjection;

out vec2 vLocal;      // -1..1 across and along
out float vAlong;     // metres along the decal
out vec4 vColor;
out vec3 vWorld;
flat out int vShape;
out float vSeed;

void main() {
    float c = cos(iPositionYaw.w), s = sin(iPositionYaw.w);
    vec3 right = vec3(c, 0.0, -s);
    vec3 forward = vec3(s, 0.0, c);
    vec2 halfSize = iSizeShape.xy * 0.5;
    vec3 world = iPositionYaw.xyz + right * aCorner.x * halfSize.x + forward * aCorner.y * halfSize.y;
    vLocal = aCorner;
    vAlong = aCorner.y * halfSize.y;
    vColor = iColor;
    vWorld = world;
    vShape = int(iSizeShape.z + 0.5);
    vSeed = iSizeShape.w;
    gl_Position = uViewProjection * vec4(world, 1.0);
}
)";

// Shapes 1, 2 and 3 have their own branches, and other numbers fall through to the splash. Tread
// repeats three times a metre, with the two halves of its width half a step apart. Paint wears in
// world cells of about 7 cm, and roughly three in ten keep only 0.3 of their cover. The seed
// shifts the waves along the blot's edge, so equal sizes still look different. With the normal
// fixed straight up, the sun's and the lamps' dot products shrink to the y of their directions.
const char* kDecalFragment = R"(
in vec2 vLocal;
in float vAlong;
in vec4 vColor;
in vec3 vWorld;
flat in int vShape;
in float vSeed;
layout(location = 0) out vec4 fragColor;

uniform vec3 uCameraPosition;
uniform vec3 uAmbientSky;
uniform int uSun;
uniform vec3 uToSun;
uniform vec3 uSunColor;
uniform int uFog;
uniform vec3 uFogColor;
uniform vec2 uFogRange;

float Coverage() {
    float r = length(vLocal);
    if (vShape == 1) {
        // Tyre tread: soft sides, blocks along the length, ends that overlap the next strip.
        float side = 1.0 - smoothstep(0.7, 1.0, abs(vLocal.x));
        float ends = 1.0 - smoothstep(0.8, 1.0, abs(vLocal.y));
        float blocks = step(0.5, fract(vAlong * 3.0 + (vLocal.x > 0.0 ? 0.5 : 0.0)));
        return side * ends * (0.6 + 0.4 * blocks);
    }
    if (vShape == 3) {
        // Road paint: crisp edges, worn away in flecks that stay put in the world.
        vec2 d = abs(vLocal);
        float inside = 1.0 - smoothstep(0.9, 1.0, max(d.x, d.y));
        vec2 cell = floor(vWorld.xz * 14.0);
        float fleck = fract(sin(dot(cell, vec2(12.9898, 78.233))) * 43758.5453);
        return inside * (fleck < 0.3 ? 0.3 : 1.0);
    }
    float a = atan(vLocal.y, vLocal.x);
    float k = vSeed * 40.0;
    if (vShape == 2) {
        float edge = 0.8 + 0.1 * sin(a * 3.0 + k) + 0.05 * sin(a * 7.0 + k * 1.7);
        return 1.0 - smoothstep(edge * 0.45, edge, r);
    }
    // A splash: a ragged blot and a few droplets around it, darker where it pooled.
    float edge = 0.55 + 0.1 * sin(a * 5.0 + k) + 0.07 * sin(a * 11.0 + k * 2.3) + 0.04 * sin(a * 17.0 + k * 0.7);
    float blot = 1.0 - smoothstep(edge - 0.06, edge, r);
    for (int i = 0; i < 4; ++i) {
        float t = k + float(i) * 1.9;
        vec2 centre = (0.7 + 0.2 * fract(vSeed * float(7 + i * 3))) * vec2(cos(t), sin(t));
        float radius = 0.06 + 0.06 * fract(vSeed * float(13 + i * 5));
        blot = max(blot, 1.0 - smoothstep(radius * 0.7, radius, length(vLocal - centre)));
    }
    return blot;
}

void main() {
    float alpha = vColor.a * Coverage();
    if (alpha <= 0.004) discard;
    vec3 albedo = vColor.rgb;
    if (vShape == 0) albedo *= mix(0.65, 1.0, smoothstep(0.0, 0.5, length(vLocal)));

    // Lit as the ground it lies on: facing up, in the sun and the nearby lamps.
    vec3 diffuse = uAmbientSky;
    if (uSun != 0) diffuse += uSunColor * max(uToSun.y, 0.0);
    for (int i = 0; i < uLightCount; ++i) {
        vec3 l;
        diffuse += LampLight(i, vWorld, l) * max(l.y, 0.0);
    }
    vec3 color = albedo * diffuse;
    if (uFog != 0) {
        float f = FogAmount(length(vWorld - uCameraPosition), uFogRange);
        color = mix(color, uFogColor, f);
        alpha *= 1.0 - f * 0.5;
    }
    fragColor = vec4(Encode(color), alpha);
}
)";

// The nearby lamps, shared by everything lit by them: what lamp i brings to a point
// (a smooth window to its range and, for a spot, its cone) and the way to it.
const char* kLamps = R"(
uniform int uLightCount;
uniform vec4 uLightPosition[MAX_LIGHTS];   // xyz, range
uniform vec4 uLightColor[MAX_LIGHTS];      // rgb, cosine where a spot starts to fade
uniform vec4 uLightDirection[MAX_LIGHTS];  // xyz, cosine of the spot's edge (-2: a point light)
vec3 LampLight(int i, vec3 world, out vec3 toLamp) {
    vec3 d = uLightPosition[i].xyz - world;
    float dist = length(d);
    float range = uLightPosition[i].w;
    toLamp = d / max(dist, 0.0001);
    if (dist >= range) return vec3(0.0);
    float x = dist / range;
    float window = clamp(1.0 - x * x, 0.0, 1.0);
    float attenuation = window * window / (1.0 + 4.0 * x * x);
    float cosOuter = uLightDirection[i].w;
    if (cosOuter > -1.5) attenuation *= smoothstep(cosOuter, uLightColor[i].w, dot(-toLamp, uLightDirection[i].xyz));
    return uLightColor[i].rgb * attenuation;
}
)";

// GLSL wants a function declared before its first call, so the shared text goes first.
std::string Fragment(const char* body) { return std::string(kEncode) + body; }
// Bodies that call LampLight or loop to uLightCount need this one. The lamp arrays are sized by
// MAX_LIGHTS, so the result compiles only behind Preamble's text.
std::string LampLitFragment(const char* body) { return std::string(kEncode) + kLamps + body; }

}  // namespace

std::string Preamble(Dialect dialect) {
    // The version line has to come before anything else in the source, and its line break must
    // stay, since a directive ends with its line.
    std::string p = dialect == Dialect::Es300 ? "#version 300 es\n" : "#version 330 core\n";
    // GLSL ES gives fragment shaders no default float precision and would reject the bodies
    // without this; desktop GLSL accepts the words and ignores them. Shadow samplers are not
    // covered by it, hence the separate highp on uShadowMap.
    p += "precision highp float;\nprecision highp int;\n";
    // Taking the number from kMaxLights keeps the shader arrays and the C++ limit equal. The loops
    // run to uLightCount unchecked, so that uniform must not exceed it.
    p += "#define MAX_LIGHTS " + std::to_string(kMaxLights) + "\n";
    return p;
}

ProgramSource Lit() { return {"lit", kLitVertex, LampLitFragment(kLitFragment)}; }
// Used as it stands, without the encoding text, because it writes no colour.
ProgramSource Shadow() { return {"shadow", kShadowVertex, kShadowFragment}; }
ProgramSource Sky() { return {"sky", kSkyVertex, Fragment(kSkyFragment)}; }
ProgramSource Particles() { return {"particles", kParticleVertex, Fragment(kParticleFragment)}; }
// Shares its lamp uniforms with the lit program by name, so the same lamp arrays must be set on
// both for marks to match the ground under them.
ProgramSource Decals() { return {"decals", kDecalVertex, LampLitFragment(kDecalFragment)}; }

// Builds fresh copies of all the texts at each call. A new program has to be added here too, or
// code that walks this list will miss it.
std::vector<ProgramSource> All() {
    return {Lit(),  Shadow(), Sky(), Particles(), Decals(), PostProcess::BloomDownProgram(), PostProcess::BlurProgram(),
            PostProcess::CompositeProgram()};
}

}  // namespace rt::shaders
