import {
  AppWindow,
  ArrowRight,
  Brain,
  Check,
  ChevronDown,
  ChevronRight,
  Clock,
  Code,
  Cpu,
  Download,
  Eye,
  FileText,
  Folder,
  House,
  Image,
  Info,
  Mail,
  Minus,
  Plus,
  RefreshCw,
  ScanSearch,
  Search,
  Send,
  Settings,
  ShieldCheck,
  Sparkles,
  Trash2,
  TriangleAlert,
  type LucideIcon,
} from 'lucide-react';
import type { CSSProperties } from 'react';

const ICONS = {
  brain: Brain,
  sparkle: Sparkles,
  folder: Folder,
  trash: Trash2,
  download: Download,
  doc: FileText,
  app: AppWindow,
  photo: Image,
  mail: Mail,
  code: Code,
  chip: Cpu,
  shield: ShieldCheck,
  gear: Settings,
  home: House,
  scan: ScanSearch,
  chevron: ChevronRight,
  chevronDown: ChevronDown,
  check: Check,
  minus: Minus,
  plus: Plus,
  arrow: ArrowRight,
  refresh: RefreshCw,
  send: Send,
  info: Info,
  warn: TriangleAlert,
  search: Search,
  clock: Clock,
  eye: Eye,
} satisfies Record<string, LucideIcon>;

export type IconName = keyof typeof ICONS;

export function isIconName(name: string): name is IconName {
  return Object.prototype.hasOwnProperty.call(ICONS, name);
}

export interface IconProps {
  name: string;
  size?: number;
  color?: string;
  style?: CSSProperties;
  className?: string;
}

/** An icon of the app's set; a name outside the set draws nothing and takes no space. */
export function Icon({ name, size = 16, color = 'currentColor', style, className }: IconProps) {
  if (!isIconName(name)) return null;
  const Glyph = ICONS[name];
  const strokeWidth = name === 'check' || name === 'minus' ? 2 : 1.6;
  return (
    <Glyph
      size={size}
      color={color}
      strokeWidth={strokeWidth}
      absoluteStrokeWidth={false}
      style={{ flex: 'none', ...style }}
      className={className}
      aria-hidden
    />
  );
}
